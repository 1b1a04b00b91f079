/*
 * Carries out a stop or a settings switch for one agent and describes what can be switched on it.
 * A request resolves its caller first, then either presses keys in the agent's pane or goes on to
 * a switch: an idle agent is switched at once through handle_agent_control, a busy one gets a
 * pending record instead. Request errors are thrown as Error, while a switch that fails later ends
 * as a notice in the thread. Agents are looked up by name and handed around as copies, so each
 * step that follows slow work reads the record again.
 */
#include "server/control/agent_control.hpp"

#include <thread>

#include "agent/herdr_run.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "model/settings/setting_change.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/agent_feature/agent_settings.hpp"
#include "server/control/capabilities.hpp"
#include "server/control/catalog.hpp"
#include "server/control/observed_settings.hpp"
#include "server/control/pane_switch.hpp"
#include "server/features.hpp"
#include "server/sessions/agent_status.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::control {
namespace {

using namespace std::chrono_literals;

// An agent whose left_at is set counts as absent and gives the same error as a name that was never
// known. The result is a copy: later changes to the stored record do not show in it.
model::Collaborator live_agent(ServerState& state, const std::string& session_id, const std::string& name) {
  auto agent = session_agent_by_name(state, session_id, name);
  if (!agent || agent->left_at) throw Error("no agent `" + name + "` works on this session");
  return *agent;
}

// The agent as the server knows it; a Claude Code agent whose own session id is not
// known is asked about through herdr first (what herdr says is stored, its failure
// dropped), and read again.
model::Collaborator find_agent_by_name(ServerState& state, const std::string& session_id, const std::string& name) {
  model::Collaborator agent = live_agent(state, session_id, name);
  if (!lacks_claude_session(agent)) return agent;
  agent_status_from_transport(state, session_id, name);
  // `agent` was copied before herdr was asked, so what that stored is only visible in a fresh
  // read. This throws when the agent left in the meantime.
  return live_agent(state, session_id, name);
}

// Only "no" refuses. "restart" passes, which is how full access for Claude Code gets through to
// the switch.
void refuse_unless(const Capability& capability) {
  if (capability.support == "no") throw Error(capability.why.value_or(""));
}

model::ControlResult stop_agent(ServerState& state, const std::string& session_id, const model::ControlParams& params,
                       const std::optional<std::string>& by) {
  const model::Collaborator agent = live_agent(state, session_id, params.name);
  refuse_unless(agent_capabilities(agent).stop);
  const auto pane = agent_pane(agent);
  // Keeps the dereferences of `pane` below valid on their own terms, whatever agent_capabilities
  // decided above.
  if (agent.role == model::Role::subagent || !agent.channel || !pane) throw Error(agent.name + " has no pane");
  {
    // Held across the pauses, so keys from another holder of this pane's lock cannot land between
    // the ones sent here. It is released at the end of the block, before anything is recorded.
    auto held = state.features().pane_locks.lock(*pane);
    agent::send_keys_to_pane(*pane, {"esc"});
    switch (agent_tool_of(agent)) {
      case AgentTool::claude:
        // The lock stays held while this sleeps, so others who want the pane wait as well.
        clock::sleep_for(800ms);
        agent::send_keys_to_pane(*pane, {"ctrl+u"});  // clears what it had typed
        break;
      // Makes two esc presses in all, 300 ms apart: the common one above and the one below.
      case AgentTool::opencode:
        clock::sleep_for(300ms);
        agent::send_keys_to_pane(*pane, {"esc"});
        break;
      case AgentTool::other:
        break;
    }
  }
  note_keys_sent_to_agent(state, session_id, agent.name, true);
  // The request's thread wins over the agent's own. With neither, the agent is still stopped, but
  // no notice is written.
  if (auto thread = params.thread ? params.thread : agent.thread) {
    model::Change change;
    change.by = by;
    record_agent_switch(state, *thread, model::NoticeKind::stopped, agent.name, change);
  }
  model::ControlResult stopped;
  stopped.stopped = agent.name;
  return stopped;
}

model::ControlResult switched(const std::string& name, std::string outcome) {
  model::ControlResult answer;
  answer.name = name;
  answer.outcome = std::move(outcome);
  return answer;
}

// The checks of a switch, in order; the first that fails answers.
void check_switch(const model::Collaborator& agent, const model::ControlParams& params,
                  const std::optional<std::string>& by) {
  // Runs before any switch or pending record, so a request with a valid model and an unknown
  // permission mode changes neither setting.
  const AgentCapabilities can = agent_capabilities(agent);
  if (params.model) refuse_unless(can.model);
  if (params.effort) refuse_unless(can.effort);
  if (params.permission) {
    // agent_capabilities fills in all five modes even for an agent that supports none. A missing
    // key therefore means the name itself is unknown, while a known but unsupported mode is
    // refused with its own reason.
    auto mode = can.permission.find(*params.permission);
    if (mode == can.permission.end()) throw Error("`" + *params.permission + "` is no permission mode");
    refuse_unless(mode->second);
    // `by` is set when the caller resolves to an agent. Such a caller may still ask for the other
    // modes.
    if (*params.permission == "full" && by) throw Error("Only the human gives an agent full access.");
  }
  if (!params.model && !params.effort && !params.permission) {
    throw Error("nothing to switch: name a model, an effort or a permission mode");
  }
}

// "pending" means the switch was stored for later, "applied" that it was attempted right away. How
// the attempt went is told by the notices of handle_agent_control, which returns nothing.
model::ControlResult set_agent(ServerState& state, const std::string& session_id, const model::ControlParams& params,
                      const std::optional<std::string>& by) {
  const model::Collaborator agent = find_agent_by_name(state, session_id, params.name);
  check_switch(agent, params, by);
  const model::Settings requested{params.model, params.effort, params.permission};
  const std::optional<std::string> thread = params.thread ? params.thread : agent.thread;
  if (agent_is_busy(agent)) {
    // The switch waits for the end of its turn.
    const model::Settings current =
        observed_agent_settings(state.features().agent_catalog, agent).value_or(agent.control.settings);
    // The old values listed here are those of this moment. When the switch finally runs,
    // handle_agent_control reads the current settings again, so its notices may show other old
    // values.
    auto changes = list_setting_changes(requested, current, true, std::nullopt, by);
    record_pending_agent_settings(state, session_id, agent.name, model::Pending{requested, by, thread}, changes);
    return switched(agent.name, "pending");
  }
  handle_agent_control(state, session_id, agent.name, requested, by, thread);
  return switched(agent.name, "applied");
}

// The request wins setting by setting. Current effort "high" and permission "auto" with a request
// for effort "low" give "low" and "auto".
model::Settings merged(model::Settings current, const model::Settings& requested) {
  if (requested.model) current.model = requested.model;
  if (requested.effort) current.effort = requested.effort;
  if (requested.permission) current.permission = requested.permission;
  return current;
}

}  // namespace

model::ControlResult handle_agent_control_request(ServerState& state, const std::string& session_id,
                                         const model::ControlParams& params) {
  // Resolved once for both actions: it names who asked in the notices and bars an agent from
  // granting full access.
  const std::optional<std::string> by = caller_agent_name(state, session_id, params.caller);
  if (params.action == "stop") return stop_agent(state, session_id, params, by);
  if (params.action == "set") return set_agent(state, session_id, params, by);
  throw Error("`" + params.action + "` is no action: use `stop` or `set`");
}

// Takes a name, not a record, because a pending switch runs well after it was requested and must
// see the agent as it is then. The stored settings change only after the switch succeeded, and
// before the notices go out.
void handle_agent_control(ServerState& state, const std::string& session_id, const std::string& name,
                          const model::Settings& requested, const std::optional<std::string>& by,
                          const std::optional<std::string>& thread) {
  std::optional<model::Collaborator> agent;
  try {
    agent = find_agent_by_name(state, session_id, name);
  } catch (const Error&) {
    return;  // gone meanwhile: nothing to report
  }
  // Observed settings take precedence over stored ones. They serve both as the old values in the
  // notices and as the base that the request is merged into.
  const model::Settings current =
      observed_agent_settings(state.features().agent_catalog, *agent).value_or(agent->control.settings);
  SwitchOutcome outcome = switch_agent_setting(state, session_id, *agent, requested, current);
  if (outcome.failure) {
    if (!thread) return;
    // Every requested setting gets its own notice with the same reason: a failed request for model
    // and effort writes two. The stored settings stay as they were.
    for (auto change : list_setting_changes(requested, current, false, std::nullopt, by)) {
      change.reason = outcome.failure;
      record_agent_switch(state, *thread, model::NoticeKind::not_switched, name, change);
    }
    return;
  }
  update_agent_record(state, session_id, name, merged(current, requested), true);
  if (!thread) return;
  for (const auto& change : list_setting_changes(requested, current, false, outcome.restarted, by)) {
    record_agent_switch(state, *thread, model::NoticeKind::switched, name, change);
  }
}

// Does not wait for the probe it starts, so the first answer may still lack what the probe finds.
// For Claude Code this read also writes: settings that were observed go into the agent's record.
model::ControlsResult agent_controls(ServerState& state, const std::string& session_id, const std::string& name,
                                     const BackgroundProbe& probe_in_background) {
  const model::Collaborator agent = live_agent(state, session_id, name);
  // The order of the two tests matters: an agent whose session is already known is never entered
  // in probed_agents.
  if (lacks_claude_session(agent) && state.features().probed_agents.add(session_id, agent.name)) {
    probe_in_background(session_id, agent.name);
  }
  const AgentTool tool = agent_tool_of(agent);
  model::Settings settings = agent.control.settings;
  if (tool == AgentTool::claude) {
    if (auto seen = observed_agent_settings(state.features().agent_catalog, agent)) {
      update_agent_record(state, session_id, agent.name, *seen, false);
      settings = *seen;
    }
  }
  // Both lists stay empty for a tool that is neither Claude Code nor opencode.
  std::vector<ProductOption> models, efforts;
  std::vector<ProductOption> permissions = permission_modes();
  if (tool == AgentTool::claude) {
    models = claude_models();
    efforts = claude_efforts();
  } else {
    // The other modes stay listed for these tools although agent_capabilities marks them "no"; the
    // reason travels in out.capabilities.
    std::erase_if(permissions, [](const ProductOption& o) { return o.id == "plan"; });
  }
  if (tool == AgentTool::opencode) {
    efforts.push_back(product_option("default"));
    for (const auto& model : cached_opencode_models(state.features().agent_catalog)) {
      models.push_back({model.id, model.name});
      // Efforts depend on the model in use, so only its variants are added after "default". With
      // no model set, no id matches and "default" is the only effort.
      if (model.id != settings.model) continue;
      for (const auto& variant : model.variants) efforts.push_back(product_option(variant));
    }
  }
  // The same conditions under which agent_capabilities does not block everything: a subagent
  // reports "poll" even if it has a pane.
  const bool herdr = agent.role != model::Role::subagent && agent.channel && agent_pane(agent);
  model::ControlsResult out;
  out.name = agent.name;
  out.product = agent.agent.label;
  out.transport = herdr ? "herdr" : "poll";
  out.working = agent_is_busy(agent);
  // Moves the settings away, so this must stay below the loop that compares settings.model.
  out.settings = std::move(settings);
  if (agent.control.pending) out.pending = agent.control.pending->settings;
  out.capabilities = agent_capabilities(agent);
  out.models = std::move(models);
  out.efforts = std::move(efforts);
  out.permissions = std::move(permissions);
  return out;
}

}  // namespace zenip::server::control
