// The listener stops twice at every shutdown: when serving ends and again from its
// destructor. Both closings are posted to the runtime, whose threads could run them at
// once, and an acceptor closed from two threads crashed the server before its last save.
#include <gtest/gtest.h>

#include "server/async/runtime.hpp"
#include "server/http/http_server.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"
#include "server/async/signal.hpp"

namespace zenip::server::http {
namespace {

TEST(HttpListener, StoppingTwiceOnManyThreadsIsSafe) {
  zenip::testing::TempDir home;
  zenip::testing::ScopedEnv env("ZENIP_HOME", home.path().string());
  async::Runtime runtime{8, 1};
  auto state = new_server_state(home / "state.json");
  auto door = build_router(state, runtime);
  for (int round = 0; round < 500; ++round) {
    HttpListener listener(runtime, 0);
    listener.serve(door);
    listener.stop();
  }
  state->shutdown->notify_all();
}

}  // namespace
}  // namespace zenip::server::http
