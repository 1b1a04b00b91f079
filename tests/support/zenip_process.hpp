#pragma once
// A real `zenip server run` on a fresh home and a free loopback port, stopped (SIGTERM)
// when the test ends (and killed with the test binary, however it ends).
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"
#include "support/tied_spawn.hpp"
#include "support/eventually.hpp"

namespace zenip::server::http::testing {

class ZenipProcess {
 public:
  ZenipProcess() {
    process::Command command;
    command.argv = {ZENIP_BINARY, "server", "run", "--port", "0"};
    command.env["ZENIP_HOME"] = home_.path().string();
    command.env["ZENIP_URL"] = std::nullopt;
    // Only the app's own tests reach for zenip_app: this server never starts one.
    command.env["ZENIP_NO_DESKTOP"] = "1";
    command.cwd = home_.path();
    pid_ = zenip::testing::spawn_tied(command, home_ / "server.log");
    // runtime.json appears once the server listens.
    auto runtime = home_ / "runtime.json";
    zenip::testing::eventually([&] {
      try {
        auto info = json::parse(zenip::testing::read_text(runtime));
        port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
        url = std::string(info.at("url").as_string());
      } catch (...) {
      }
      return port != 0;
    });
    if (port == 0) throw std::runtime_error("the server did not start: " + zenip::testing::read_text(home_ / "server.log"));
  }
  ~ZenipProcess() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ZenipProcess(const ZenipProcess&) = delete;
  ZenipProcess& operator=(const ZenipProcess&) = delete;

  std::uint16_t port = 0;
  std::string url;

 private:
  zenip::testing::TempDir home_;
  int pid_ = -1;
};

}  // namespace zenip::server::http::testing
