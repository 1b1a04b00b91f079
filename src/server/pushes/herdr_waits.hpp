#pragma once
// Pushes that wait for herdr. A push that cannot be typed because the herdr
// integration is off or its program is missing is not lost: its entries wait here, per
// agent and in their order, and the agent's channel says why. The next delivery to
// that agent sends them first, and the notifier sends them as soon as herdr can be
// run (the integration turned on, the program found), without the human sending again.
// Blocks on herdr: call it from the blocking pool.
#include <string>
#include <string_view>
#include <vector>

#include "server/pushes/push_entry.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pushes {

// Keeps the entries (after any already waiting) and records `reason` on the channel.
void wait_for_herdr(ServerState& state, std::string_view session_id, std::string_view name,
                    std::vector<PushEntry> entries, const std::string& reason);

// Takes out what waits for that agent, oldest first.
std::vector<PushEntry> take_waiting_for_herdr(ServerState& state, std::string_view session_id,
                                              std::string_view name);

// The notifier's step: drops what waits for agents that have left, and once herdr can
// be run, delivers what waits for each agent.
void send_what_waited_for_herdr(ServerState& state);

}  // namespace zenip::server::pushes
