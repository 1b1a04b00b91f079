#include "server/sessions/agent_panes.hpp"

#include <cerrno>
#include <system_error>
#include <vector>

#include "model/session.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

constexpr std::string_view nobody_attached = "no such agent is attached to this session";

// The first collaborator of that name that has not left, else the last of that name.
const model::Collaborator* collaborator_named(const std::vector<model::Collaborator>& all, std::string_view name) {
  for (const auto& collaborator : all) {
    if (collaborator.name == name && !collaborator.left_at) return &collaborator;
  }
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

// Why the transport cannot be reached: its program is not there to start.
std::string transport_start_failure() {
  return std::string(transport_off_program) + " could not be started: " +
         std::generic_category().message(ENOENT);
}

std::string reach_failure(ServerState& state, std::string_view session_id, const std::optional<std::string>& name) {
  return reaching_collaborator(state, session_id, name) ? transport_start_failure() : std::string(nobody_attached);
}

}  // namespace

std::optional<ReachedAgent> reaching_collaborator(ServerState& state, std::string_view session_id,
                                                  const std::optional<std::string>& name) {
  auto session = session_by_id(state, session_id);
  if (!session) return std::nullopt;
  const auto& all = session->collaborators;
  const model::Collaborator* current = nullptr;
  if (name) {
    current = collaborator_named(all, *name);
  } else {
    for (const auto& collaborator : all) {
      if (!collaborator.left_at && collaborator.role == model::Role::lead) {
        current = &collaborator;
        break;
      }
    }
  }
  // A parent chain that loops ends after as many steps as there are collaborators.
  for (std::size_t steps = 0; current && steps <= all.size(); ++steps) {
    if (current->channel) {
      const model::Collaborator* snapshot = collaborator_named(all, current->name);
      if (!snapshot || snapshot->left_at || !snapshot->channel) return std::nullopt;
      ReachedAgent reached{snapshot->name, *snapshot->channel};
      reached.channel.agent = snapshot->agent;
      return reached;
    }
    if (!current->parent) return std::nullopt;
    current = collaborator_named(all, *current->parent);
  }
  return std::nullopt;
}

json::value reveal_agent(ServerState& state, std::string_view session_id, const std::optional<std::string>& name) {
  return json::object{{"focused", false}, {"error", reach_failure(state, session_id, name)}};
}

}  // namespace zenip::server
