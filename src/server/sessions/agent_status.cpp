/*
 * Asks herdr about an agent's pane, merges the answer into the stored identity and saves it. The
 * herdr command runs before the commit step, so update_agent_identity finds the session and
 * collaborator afresh and drops the result if either has gone meanwhile. Transport failures come
 * back as values, and probe_answer turns either outcome into a ProbeResult.
 */
#include "server/sessions/agent_status.hpp"

#include "core/error.hpp"
#include "core/record.hpp"
#include "server/threads/thread_store.hpp"
#include "server/herdr/herdr_run.hpp"
#include "server/sessions/gone_panes.hpp"
#include "server/sessions/agent_panes.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"

namespace zenip::server {
namespace {

// A path that does not exist gives null: the overload with an error code reports the failure there
// instead of throwing.
const json::value* pointer_in(const json::value& value, std::string_view pointer) {
  boost::system::error_code ignored;
  return value.find_pointer(pointer, ignored);
}

// A member that is missing, no string or empty counts as absent, so an empty title cannot
// overwrite a known one.
std::optional<std::string> text_member(const json::object& object, std::string_view key) {
  const json::value* member = object.if_contains(key);
  if (member == nullptr || !member->is_string() || member->get_string().empty()) return std::nullopt;
  return std::string(member->get_string());
}

// The identity as herdr's agent object changes it.
model::AgentIdentity refreshed(model::AgentIdentity identity, const json::object& agent) {
  // Status is set even when absent, title and name only when present. An answer with just
  // `agent_status` = `idle` changes the status and keeps the old title; one without a status
  // clears it, since an old status would no longer hold.
  identity.status = text_member(agent, "agent_status");
  if (auto title = text_member(agent, "terminal_title_stripped")) identity.title = title;
  if (auto name = text_member(agent, "name")) identity.name = name;
  const json::value* session = pointer_in(json::value(agent), "/agent_session/value");
  if (session && session->is_string()) identity.session = std::string(session->get_string());
  return identity;
}

}  // namespace

std::variant<model::AgentIdentity, herdr::TransportFailure> agent_status_from_transport(
    ServerState& state, std::string_view session_id, const std::optional<std::string>& name) {
  auto reached = reaching_collaborator(state, session_id, name);
  if (!reached) return herdr::TransportFailure{"no such agent is attached to this session"};
  const model::AgentIdentity& identity = reached->channel.agent;
  // The same choice of pane as in reveal_agent: the identity's own, else the channel's target.
  const std::string pane = identity.pane.value_or(reached->channel.target);
  herdr::HerdrRun run = herdr::run_herdr_command({"agent", "get", pane}, herdr::probe_time_limit);
  if (run.end != herdr::RunEnd::answered) {
    herdr::TransportFailure failure = herdr::run_failure(run, "the transport would not say");
    // Only a pane herdr reports gone costs the agent its place; other failures are just returned.
    if (failure.gone) remove_agent_of_gone_pane(state, session_id, pane);
    return failure;
  }
  json::value answer;
  try {
    answer = json::parse(run.output);
  } catch (const Error& error) {
    return herdr::TransportFailure{error.message()};
  }
  const json::value* agent = pointer_in(answer, "/result/agent");
  // Valid JSON is not enough: without an object at this path the stored identity stays untouched.
  if (agent == nullptr || !agent->is_object()) return herdr::TransportFailure{"the transport answered without an agent"};
  model::AgentIdentity fresh = refreshed(identity, agent->get_object());
  // Saved under the collaborator that was reached. For a subagent without a channel that is an
  // agent above it, and the identity returned is that agent's too.
  update_agent_identity(state, session_id, reached->name, fresh);
  return fresh;
}

model::ProbeResult probe_answer(ServerState& state, std::string_view session_id, const std::optional<std::string>& name) {
  auto status = agent_status_from_transport(state, session_id, name);
  model::ProbeResult answer;
  if (auto* identity = std::get_if<model::AgentIdentity>(&status)) {
    answer.agent = std::move(*identity);
    answer.reachable = true;
    return answer;
  }
  // The variant has two alternatives and the identity was ruled out above, so this get cannot
  // throw. `reachable` is set only on the path that returned before.
  auto& failure = std::get<herdr::TransportFailure>(status);
  answer.gone = failure.gone;
  answer.error = std::move(failure.message);
  return answer;
}

void update_agent_identity(ServerState& state, std::string_view session_id, std::string_view name,
                           const model::AgentIdentity& identity) {
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    model::Collaborator* agent = session ? active_collaborator(*session, name) : nullptr;
    // An unknown session, an agent that has left and an identity equal to the stored one all end
    // here, with neither save nor event. Repeated probes that learn nothing new therefore cost no
    // write.
    if (agent == nullptr || agent->agent == identity) {
      changes.skip_save = true;
      return;
    }
    agent->agent = identity;
    refresh_session_lead(*session);
    queue_session_event(changes, *session);
  });
}

}  // namespace zenip::server
