/*
 * Decides from a collaborator record alone what can be done to an agent, without asking herdr or
 * touching the server's state. The tool, the role, the channel and the pane together select a set
 * of capabilities, and each refusal carries the text the user will read. The last function turns a
 * settings request into the change entries used for notices and pending switches.
 */
#include "server/control/capabilities.hpp"

#include "core/text.hpp"

namespace zenip::server::control {
namespace {

Capability cannot(std::string why) { return Capability{"no", std::move(why)}; }

// Fills in every known mode, so a lookup by mode finds a reason and not a missing key.
AgentCapabilities all_blocked(const std::string& why) {
  AgentCapabilities all{cannot(why), cannot(why), cannot(why), {}};
  for (auto mode : permission_mode_ids) all.permission[std::string(mode)] = cannot(why);
  return all;
}

}  // namespace

AgentTool agent_tool_of(const model::Collaborator& agent) {
  if (!agent.agent.kind || text::equals_ascii_caseless(*agent.agent.kind, "claude")) return AgentTool::claude;
  if (text::equals_ascii_caseless(*agent.agent.kind, "opencode")) return AgentTool::opencode;
  return AgentTool::other;
}

// "blocked" counts as busy too, so a switch requested then is stored as pending. An absent status
// counts as idle.
bool agent_is_busy(const model::Collaborator& agent) {
  return agent.agent.status == "working" || agent.agent.status == "blocked";
}

// An agent without a channel can still have a pane, which is why callers test the channel
// separately.
std::optional<std::string> agent_pane(const model::Collaborator& agent) {
  if (agent.agent.pane) return agent.agent.pane;
  if (agent.channel) return agent.channel->target;
  return std::nullopt;
}

bool lacks_claude_session(const model::Collaborator& agent) {
  return !agent.agent.session && agent_tool_of(agent) == AgentTool::claude && agent.role != model::Role::subagent &&
         agent.channel && agent_pane(agent);
}

AgentCapabilities agent_capabilities(const model::Collaborator& agent) {
  // Tested first so that a subagent without a channel is told about its parent, not about a
  // missing pane.
  if (agent.role == model::Role::subagent) {
    return all_blocked(agent.name + " runs inside its parent's process. Stop or switch the parent.");
  }
  if (!agent.channel || !agent_pane(agent)) {
    return all_blocked(agent.name +
                       " has no herdr pane. zenip delivers messages to it, but cannot press keys or restart it.");
  }
  switch (agent_tool_of(agent)) {
    case AgentTool::claude: {
      AgentCapabilities can;
      // Every mode starts out as working, then "full" is replaced because it needs a restart.
      for (auto mode : permission_mode_ids) can.permission[std::string(mode)] = Capability{};
      can.permission["full"] = Capability{
          "restart",
          "Restarts Claude Code with --permission-mode bypassPermissions. It then runs every command without "
          "asking."};
      return can;
    }
    case AgentTool::opencode: {
      // Starts from everything blocked and opens three controls; the permission modes keep this
      // text as their reason.
      AgentCapabilities can =
          all_blocked("opencode has no permission modes. Its plugin from zenip asks you for every request.");
      can.stop = can.model = can.effort = Capability{};
      return can;
    }
    case AgentTool::other:
      break;
  }
  // The kind is present here, since agent_tool_of takes an absent one for Claude Code. Stopping
  // still works: stop_agent sends such a tool a single esc.
  AgentCapabilities can = all_blocked("zenip does not know how to switch " + agent.agent.kind.value_or("") + ".");
  can.stop = Capability{};
  return can;
}

// Lists what was asked for, not what differs: requesting effort "high" when it is already "high"
// yields a change from "high" to "high". The reason stays empty; handle_agent_control fills it in
// after a failure.
std::vector<model::Change> list_setting_changes(const model::Settings& requested, const model::Settings& current,
                                                bool pending, const std::optional<std::string>& restarted,
                                                const std::optional<std::string>& by) {
  std::vector<model::Change> changes;
  auto add = [&](const char* setting, const std::optional<std::string>& to, const std::optional<std::string>& from) {
    if (!to) return;
    changes.push_back(model::Change{setting, from, to, pending, restarted, by, std::nullopt});
  };
  add("model", requested.model, current.model);
  add("effort", requested.effort, current.effort);
  add("permission", requested.permission, current.permission);
  return changes;
}

}  // namespace zenip::server::control
