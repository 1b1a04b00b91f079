#pragma once
// `zenip server run` on a thread of the test process, on the home ZENIP_HOME names, so
// that the Env the test put in place (a FaultEnv) is the server's disk. It is reached
// as a child server is, through the local socket (LineClient::to). Stopped with
// `server.stop` over a connection made at the start, which still answers when the
// disk no longer takes the socket's files.
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/error.hpp"
#include "server/life/server.hpp"
#include "support/eventually.hpp"
#include "support/server_harness.hpp"

namespace zenip::server::persist::testing {

class InProcessServer {
 public:
  explicit InProcessServer(std::filesystem::path home) : home_(std::move(home)) {
    std::error_code ignored;
    std::filesystem::remove(home_ / "runtime.json", ignored);
    std::packaged_task<void()> run([] { life::run_server({.port = 0, .serve_http = {}}); });
    ended_ = run.get_future().share();
    thread_ = std::thread(std::move(run));
    // runtime.json is written once the claim, the port and the state are there.
    const bool started = zenip::testing::eventually([&] {
      return std::filesystem::exists(home_ / "runtime.json") ||
             ended_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (!started || ended_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      thread_.join();
      ended_.get();  // the server's own failure, if it failed
      throw std::runtime_error("the server did not start");
    }
    control_ = std::make_unique<zenip::testing::LineClient>(zenip::testing::LineClient::to(home_));
    control_->call("status");
  }
  ~InProcessServer() {
    try {
      stop();
    } catch (...) {
    }
  }
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;

  // Tells the server to stop and waits until it has.
  void stop() {
    if (!thread_.joinable()) return;
    control_->call("server.stop");
    control_.reset();
    thread_.join();
    ended_.get();
  }

 private:
  std::filesystem::path home_;
  std::shared_future<void> ended_;
  std::thread thread_;
  std::unique_ptr<zenip::testing::LineClient> control_;
};

}  // namespace zenip::server::persist::testing
