#pragma once
// A real `zenip server run` on a fresh home and a free loopback port, stopped (SIGTERM)
// when the test ends (and killed with the test binary, however it ends). It is a
// ServerProcess: the test fails unless the server ends well.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/json.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::server::http::testing {

class ZenipProcess {
 public:
  // The home is a folder inside a temporary one, which also holds the server's log.
  ZenipProcess() : server_(dir_ / "home", {}, {"server", "run", "--port", "0"}) {
    // runtime.json appears once the server listens.
    auto runtime = dir_.path() / "home" / "runtime.json";
    zenip::testing::eventually([&] {
      try {
        auto info = json::parse(zenip::testing::read_text(runtime));
        port = static_cast<std::uint16_t>(info.at("port").to_number<std::uint64_t>());
        url = std::string(info.at("url").as_string());
      } catch (...) {
      }
      return port != 0;
    });
    if (port == 0) throw std::runtime_error("the server did not start: " + server_.log());
  }
  ZenipProcess(const ZenipProcess&) = delete;
  ZenipProcess& operator=(const ZenipProcess&) = delete;

  std::uint16_t port = 0;
  std::string url;

 private:
  zenip::testing::TempDir dir_;
  zenip::testing::ServerProcess server_;
};

}  // namespace zenip::server::http::testing
