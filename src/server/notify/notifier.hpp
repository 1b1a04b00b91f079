#pragma once
// The notifier: one task of the server that ticks every 2 seconds (the first tick at
// once) and runs the server's periodic steps in order. Each step runs on the blocking
// pool; a step that fails is logged and the next tick runs again.
//
// Steps so far: the expiry of permission requests (permissions/expiry.hpp), the
// watchdog of silent progress runs and their log clean-up (progress/). A later
// step adds one line to notifier_tick (notifier.cpp).
#include <chrono>
#include <memory>

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::notify {

inline constexpr std::chrono::seconds notifier_period{2};

void start_notifier(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

// One tick's steps, in order, on the calling thread.
void notifier_tick(ServerState& state);

}  // namespace zenip::server::notify
