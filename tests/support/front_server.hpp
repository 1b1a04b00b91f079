#pragma once
// A front door served on loopback inside the test process, on a fresh home, so a test
// can change the state directly (commit events, open documents) and watch what the
// pages and HTTP clients get.
#include <cstdint>
#include <memory>
#include <string>

#include "server/async/runtime.hpp"
#include "server/http/http_server.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"
#include "server/async/signal.hpp"

namespace zenip::server::http::testing {

class FrontServer {
 public:
  FrontServer()
      : env_("ZENIP_HOME", home_.path().string()),
        state(new_server_state(home_ / "state.json")),
        listener_(runtime_, 0) {
    url = "http://127.0.0.1:" + std::to_string(listener_.port());
    state->set_server_url(url);
    state->set_local_url(url);
    listener_.serve(build_router(state, runtime_));
  }
  ~FrontServer() {
    state->shutdown->notify_all();
    listener_.stop();
  }

  std::uint16_t port() const { return listener_.port(); }
  const std::filesystem::path& home() const { return home_.path(); }

 private:
  zenip::testing::TempDir home_;
  zenip::testing::ScopedEnv env_;
  async::Runtime runtime_{2, 2};

 public:
  std::shared_ptr<ServerState> state;
  std::string url;

 private:
  HttpListener listener_;
};

}  // namespace zenip::server::http::testing
