/*
 * Finds the collaborator whose channel reaches an agent, and has herdr focus that agent's pane.
 * reveal_agent works on the copied name and channel that reaching_collaborator returns, and
 * reports failures in the answer's `error`. It changes the session in two cases: a pane that is
 * gone has its agent removed, and a terminal application that was found is stored in the identity.
 */
#include "server/sessions/agent_panes.hpp"

#include <vector>

#include "agent/herdr.hpp"
#include "app_client/client.hpp"
#include "model/sessions/session.hpp"
#include "server/sessions/agent_status.hpp"
#include "server/herdr/herdr_run.hpp"
#include "server/herdr/terminal_app.hpp"
#include "server/sessions/gone_panes.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

constexpr std::string_view nobody_attached = "no such agent is attached to this session";

model::RevealResult reveal_failed(std::string error) {
  model::RevealResult answer;
  answer.error = std::move(error);
  return answer;
}

}  // namespace

std::optional<ReachedAgent> reaching_collaborator(ServerState& state, std::string_view session_id,
                                                  const std::optional<std::string>& name) {
  auto session = session_by_id(state, session_id);
  if (!session) return std::nullopt;
  const auto& all = session->collaborators;
  const model::Collaborator* current = nullptr;
  if (name) {
    // This may find a collaborator that has left; one with a channel is turned away in the loop
    // below.
    current = model::collaborator_named(all, *name);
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
    // For a `helper` without a channel whose parent `lead` has one, the first step moves up to
    // `lead` and the second returns `lead`, so the answer can bear another name than the one asked
    // for.
    if (current->channel) {
      const model::Collaborator* snapshot = model::collaborator_named(all, current->name);
      if (!snapshot || snapshot->left_at || !snapshot->channel) return std::nullopt;
      ReachedAgent reached{snapshot->name, *snapshot->channel};
      // The identity kept on the collaborator replaces the channel's own, because
      // update_agent_identity writes only the collaborator's.
      reached.channel.agent = snapshot->agent;
      return reached;
    }
    // The top of the chain has no channel either, so nothing reaches the agent.
    if (!current->parent) return std::nullopt;
    current = model::collaborator_named(all, *current->parent);
  }
  return std::nullopt;
}

model::RevealResult reveal_agent(ServerState& state, std::string_view session_id, const std::optional<std::string>& name) {
  auto reached = reaching_collaborator(state, session_id, name);
  if (!reached) return reveal_failed(std::string(nobody_attached));
  const std::string pane = reached->channel.agent.pane.value_or(reached->channel.target);
  const herdr::HerdrRun run = herdr::run_herdr_command({"agent", "focus", pane}, herdr::probe_time_limit);
  if (run.end != herdr::RunEnd::answered) {
    herdr::TransportFailure failure = herdr::run_failure(run, "could not focus the agent");
    // Only a failure marked `gone` removes the agent; after any other, such as herdr not answering
    // in time, it stays attached.
    if (failure.gone) remove_agent_of_gone_pane(state, session_id, pane);
    return reveal_failed(std::move(failure.message));
  }
  // The terminal application herdr runs in is kept in the agent's identity; the window
  // itself is raised by the desktop, which a server without one only notes in its log.
  model::AgentIdentity identity = reached->channel.agent;
  // Stored under `reached->name`, the collaborator that owns the pane, which for a subagent may be
  // its parent. When no application is found, the terminal stored earlier is answered.
  if (auto app = herdr::find_terminal_app(agent::herdr_command())) {
    identity.terminal = app->terminal;
    identity.terminal_bundle = app->terminal_bundle;
    update_agent_identity(state, session_id, reached->name, identity);
  }
  const std::optional<std::string>& terminal = identity.terminal;
  if (app_client::desktop_disabled()) app_client::open_desktop_log("raise terminal " + terminal.value_or("unknown"));
  model::RevealResult answer;
  answer.focused = true;
  answer.terminal = terminal;
  return answer;
}

}  // namespace zenip::server
