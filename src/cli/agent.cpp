// `agent`: the agents working on a session.
#include "cli/families.hpp"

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

}  // namespace zenip::cli
