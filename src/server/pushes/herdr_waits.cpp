/*
 * Parks pushes in the state's `waiting_for_herdr` store and gets them out again, by one agent's
 * key at a time. Entries come in through `wait_for_herdr` and leave through `take_list`, either
 * for a delivery or to be dropped once their agent is gone.
 */
#include "server/pushes/herdr_waits.hpp"

#include "agent/herdr_availability.hpp"
#include "core/log.hpp"
#include "server/features.hpp"
#include "server/pushes/deliver.hpp"
#include "server/pushes/push_state.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pushes {
namespace {

constexpr std::string_view waits_target = "zenip::pushes";

using AgentKey = std::pair<std::string, std::string>;

// A key has at most one list in the store, so the front is all there is. No list gives an empty
// vector, as when another caller took it first.
std::vector<PushEntry> take_list(ServerState& state, const AgentKey& key) {
  auto taken = state.features().waiting_for_herdr.take([&](const std::string& session_id, const std::string& name) {
    return session_id == key.first && name == key.second;
  });
  return taken.empty() ? std::vector<PushEntry>{} : std::move(taken.front().entries);
}

}  // namespace

void wait_for_herdr(ServerState& state, std::string_view session_id, std::string_view name,
                    std::vector<PushEntry> entries, const std::string& reason) {
  // Logged before the append, which moves the entries away and would leave no count to report.
  log::info(waits_target, "keeping {} events for {} until herdr can be run ({})", entries.size(), name, reason);
  state.features().waiting_for_herdr.append(std::string(session_id), std::string(name), std::move(entries));
  note_push_waits(state, session_id, name, reason);
}

std::vector<PushEntry> take_waiting_for_herdr(ServerState& state, std::string_view session_id,
                                              std::string_view name) {
  return take_list(state, {std::string(session_id), std::string(name)});
}

void send_what_waited_for_herdr(ServerState& state) {
  // A copy of the keys, so the store's lock is free again while agents are looked up and lists are
  // taken below.
  const std::vector<AgentKey> keys = state.features().waiting_for_herdr.keys();
  if (keys.empty()) return;
  std::vector<AgentKey> present;
  for (const auto& key : keys) {
    if (agent_snapshot(state, key.first, key.second)) {
      present.push_back(key);
    } else {
      const auto dropped = take_list(state, key);
      log::info(waits_target, "dropping {} events that waited for herdr: {} has left", dropped.size(), key.second);
    }
  }
  // Checked only after the loop, so entries of agents that have left go even while herdr cannot be
  // run.
  if (present.empty() || agent::herdr_unavailable_reason()) return;
  // The delivery takes the waiting entries itself, under the pane's lock, so that no
  // newer push overtakes them.
  for (const auto& [session_id, name] : present) deliver_push(state, name, session_id, {});
}

}  // namespace zenip::server::pushes
