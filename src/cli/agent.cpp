// `agent`: the agents working on a session. Its arm builds each request from the
// method's parameter record.
#include "agent/herdr.hpp"
#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/request_params.hpp"
#include "client/absolute.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "model/agents/agent_params.hpp"
#include "model/agents/control_params.hpp"
#include "model/catalogue/methods.hpp"
#include "model/permissions/permission_params.hpp"

namespace zenip::cli {
namespace {

ArgDef name_positional() { return Arg::positional("name").required(); }

}  // namespace

CommandDef augment_agent_subcommands(CommandDef agent) {
  agent.subcommands = {
      command("add",
              "Register an agent you started in a herdr pane, right after starting it and before giving it its "
              "task. You become its parent, and zenip pushes what is meant for it into its pane",
              {
                  Arg::option("session").short_name('s').help("Session it works on. Defaults to yours"),
                  Arg::option("name").required().help("The name the human writes after `@`"),
                  Arg::option("pane").required().help("Its herdr pane, `w1:p7`"),
                  Arg::option("task").help("Its task in a few words"),
                  Arg::option("thread").help("The thread the task came from. It shows that the agent joined"),
                  Arg::option("worktree").kind(ValueKind::Path).help(
                      "The git worktree you made for it, its root folder. Only with it does zenip name worktree "
                      "and branch once the agent is done here"),
                  Arg::option("model").help("The model it runs, which herdr does not know"),
                  Arg::option("effort").help("Its reasoning effort"),
              }),
      command("list", "The agents of a session with role, parent, state and task", {session_option()}),
      command("remove", "End an agent of the session. Its subagents end with it",
              {name_positional(), session_option()}),
      command("forward",
              "Pass the human's last message in a thread on to another agent. The thread shows that you did",
              {
                  Arg::positional("comment").required().help("The thread, `c42`"),
                  Arg::positional("name").required().help("The agent to pass it to"),
              }),
      command("permissions",
              "The permission requests the session's agents wait on. Only the human decides them, in zenip",
              {session_option()}),
      command("stop",
              "Stop an agent's turn, as the Stop button in zenip does. The thread shows it, and the agent's next "
              "push says it was stopped",
              {
                  name_positional(),
                  session_option(),
                  Arg::option("thread").help("The thread the line goes into, else the one the agent joined from"),
              }),
      command("set",
              "Switch an agent's model, effort or permission mode. While it works, the change waits for the end "
              "of its turn",
              {
                  name_positional(),
                  session_option(),
                  Arg::option("model").help("A model `zenip agent controls` lists, `opus` or `opencode/big-pickle`"),
                  Arg::option("effort"),
                  Arg::option("permission").help(
                      "`supervised`, `edits`, `auto` or `plan`. Only the human gives full access"),
                  Arg::option("thread"),
              }),
      command("controls", "What zenip can switch for an agent, its settings and the choices",
              {name_positional(), session_option()}),
  };
  return agent;
}

AgentCommand parse_agent_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "add") {
    agent::Add add;
    add.session = take_optional(m, "session");
    add.name = take_text(m, "name");
    add.pane = take_text(m, "pane");
    add.task = take_optional(m, "task");
    add.thread = take_optional(m, "thread");
    add.worktree = take_optional_path(m, "worktree");
    add.model = take_optional(m, "model");
    add.effort = take_optional(m, "effort");
    return add;
  }
  if (m.name == "list") return agent::List{take_optional(m, "session")};
  if (m.name == "remove") {
    agent::Remove remove;
    remove.name = take_text(m, "name");
    remove.session = take_optional(m, "session");
    return remove;
  }
  if (m.name == "forward") {
    agent::Forward forward;
    forward.comment = take_text(m, "comment");
    forward.name = take_text(m, "name");
    return forward;
  }
  if (m.name == "permissions") return agent::Permissions{take_optional(m, "session")};
  if (m.name == "stop") {
    agent::Stop stop;
    stop.name = take_text(m, "name");
    stop.session = take_optional(m, "session");
    stop.thread = take_optional(m, "thread");
    return stop;
  }
  if (m.name == "set") {
    agent::Set set;
    set.name = take_text(m, "name");
    set.session = take_optional(m, "session");
    set.model = take_optional(m, "model");
    set.effort = take_optional(m, "effort");
    set.permission = take_optional(m, "permission");
    set.thread = take_optional(m, "thread");
    return set;
  }
  if (m.name == "controls") {
    agent::Controls controls;
    controls.name = take_text(m, "name");
    controls.session = take_optional(m, "session");
    return controls;
  }
  unknown_subcommand(m.name);
}

namespace arms {
namespace {

json::value add_params(const agent::Add& add) {
  model::AgentAddParams params;
  params.session = add.session;
  params.name = add.name;
  git::GitChoiceCache git;  // the command's own: it runs outside any server
  params.agent = ::zenip::agent::read_herdr_agent(*git.current(), add.pane, add.model, add.effort);
  params.task = add.task;
  params.thread = add.thread;
  if (add.worktree) params.worktree = absolute_text(*add.worktree);
  params.caller = ::zenip::agent::caller_identity();
  return record::to_value(params);
}

// `agent.control`: stop sends no settings, set the ones given.
json::value control_params(const AgentCommand& command) {
  model::ControlParams params;
  if (const auto* stop = std::get_if<agent::Stop>(&command)) {
    params.session = stop->session;
    params.name = stop->name;
    params.action = "stop";
    params.thread = stop->thread;
  } else {
    const auto& set = std::get<agent::Set>(command);
    params.session = set.session;
    params.name = set.name;
    params.action = "set";
    params.model = set.model;
    params.effort = set.effort;
    params.permission = set.permission;
    params.thread = set.thread;
  }
  params.caller = ::zenip::agent::caller_identity();
  return record::to_value(params);
}

}  // namespace

std::string_view agent_method(const AgentCommand& command) {
  if (std::holds_alternative<agent::Add>(command)) return methods::agent_add.name;
  if (std::holds_alternative<agent::List>(command)) return methods::agent_list.name;
  if (std::holds_alternative<agent::Remove>(command)) return methods::agent_remove.name;
  if (std::holds_alternative<agent::Forward>(command)) return methods::agent_forward.name;
  if (std::holds_alternative<agent::Permissions>(command)) return methods::permission_list.name;
  if (std::holds_alternative<agent::Controls>(command)) return methods::agent_controls.name;
  return methods::agent_control.name;
}

json::value agent_params(const AgentCommand& command) {
  if (const auto* add = std::get_if<agent::Add>(&command)) return add_params(*add);
  if (const auto* list = std::get_if<agent::List>(&command)) {
    return request_params(methods::agent_list, model::AgentListParams{list->session, ::zenip::agent::caller_identity()});
  }
  if (const auto* remove = std::get_if<agent::Remove>(&command)) {
    return request_params(methods::agent_remove, model::AgentRemoveParams{remove->session, remove->name});
  }
  if (const auto* forward = std::get_if<agent::Forward>(&command)) {
    return request_params(methods::agent_forward, model::ForwardParams{forward->comment, forward->name, ::zenip::agent::caller_identity()});
  }
  if (const auto* permissions = std::get_if<agent::Permissions>(&command)) {
    return request_params(methods::permission_list, model::PermissionListParams{permissions->session, ::zenip::agent::caller_identity()});
  }
  if (const auto* controls = std::get_if<agent::Controls>(&command)) {
    return request_params(methods::agent_controls, model::ControlsParams{controls->session, controls->name});
  }
  return control_params(command);
}

void run_agent(client::ServerConnection& connection, const AgentCommand& command) {
  json::value params = agent_params(command);
  send_and_print(connection, agent_method(command), std::move(params));
}

}  // namespace arms
}  // namespace zenip::cli
