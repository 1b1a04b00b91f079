#pragma once
// The notifier: one task of the server that ticks every 2 seconds (the first tick at
// once; a slow tick delays the next, missed ticks are not made up) and runs the
// server's periodic steps in order, on the blocking pool:
//   1. asks herdr (`agent get <pane>`, 3 s) what every agent pane shows and records
//      the status; a pane herdr reports gone on two ticks in a row loses its agents;
//   2. the state's periodic checks (the sessions whose ephemeral agents' time is up
//      settled, sessions/ephemeral.hpp; the expiry of permission requests, the watchdog
//      of silent progress runs and their log clean-up, progress/; the queues' tick,
//      queues/);
//   3. the waits (waits/): the conditions of waiting replies checked, pull requests on
//      the first tick and every 30th; then the check-in pass over quiet threads;
//   6. releases pushes held while their agent waited on a dialog, then sends the
//      pushes that waited for herdr once it can be run (pushes/herdr_waits.hpp);
//   7. applies the switches asked while their agent worked, once it idles or is done
//      (in the tick: a switch's key pauses delay the next tick);
//   8. reads each agent's context left and the settings it is seen to run with
//      (Claude Code's transcript, OpenCode's status line), storing them: every agent
//      every 30 seconds, one that joined in the last 10 seconds on every tick.
// A step that fails is logged and the next tick runs again.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::notify {

inline constexpr std::chrono::seconds notifier_period{2};

// What the loop keeps from one tick to the next.
struct NotifierTicks {
  std::uint32_t ticks = 0;
  std::vector<std::pair<std::string, std::string>> previous_misses;  // (session id, pane) herdr said gone
};

void start_notifier(const std::shared_ptr<ServerState>& state, async::Runtime& runtime);

// One tick's steps, in order, on the calling thread (it counts the tick).
void notifier_tick(ServerState& state, NotifierTicks& ticks);

// Step 1 alone.
void ask_herdr_about_panes(ServerState& state, NotifierTicks& ticks);
// Step 6 alone.
void release_held_pushes(ServerState& state);
// Step 7 alone.
void apply_pending_switches(ServerState& state);
// Step 8 alone.
void refresh_context_left(ServerState& state, bool every_agent);

}  // namespace zenip::server::notify
