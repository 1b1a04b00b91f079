// `attach`: an agent asks to be pushed what the human does.
#include "agent/detect.hpp"
#include "agent/identity.hpp"
#include <cstdio>

#include "cli/arms.hpp"
#include "cli/attach_hints.hpp"
#include "cli/composite.hpp"
#include "cli/families.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "model/agents/agent_params.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {

CommandDef augment_attach_args(CommandDef attach) {
  std::vector<ArgDef> args{
      Arg::option("session").short_name('s').help("Session to be told about. Omit when only one session is live"),
      Arg::option("agent").short_name('a').help("How the transport reaches this agent. Defaults to $HERDR_PANE_ID"),
      Arg::option("kind").short_name('k').multiple().help(
          "Event kinds to be pushed, repeatable. Defaults to human activity"),
      Arg::option("label").help("Product name shown to the human. Detected for Claude Code"),
      Arg::option("model").help("The model you are running, which only you know"),
      Arg::option("effort").help("Reasoning effort. Read from the environment when it is published there"),
      Arg::option("info").multiple().help("Anything else worth showing, repeatable, as `key=value`"),
      Arg::option("name").help("The name the human writes after `@`. Defaults to what herdr calls you"),
      Arg::option("parent").help(
          "The agent that started you, by name. You join as its delegate; without it you become the "
          "session's lead"),
      Arg::option("thread").help("The thread your task came from. It shows that you joined"),
      Arg::option("task").help("Your task in a few words"),
  };
  attach.args.insert(attach.args.end(), args.begin(), args.end());
  return attach;
}

AttachArgs parse_attach_args(Matches& m) {
  AttachArgs args;
  args.session = take_optional(m, "session");
  args.agent = take_optional(m, "agent");
  args.kind = take_list(m, "kind");
  args.label = take_optional(m, "label");
  args.model = take_optional(m, "model");
  args.effort = take_optional(m, "effort");
  args.info = take_list(m, "info");
  args.name = take_optional(m, "name");
  args.parent = take_optional(m, "parent");
  args.thread = take_optional(m, "thread");
  args.task = take_optional(m, "task");
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
void run_attach(client::ServerConnection& connection, const AttachArgs& args) {
  // Outside herdr an agent may still attach, by an id of its own: it is then known to
  // the hooks and shown to the human, but nothing can be pushed to it. A pane named
  // explicitly is pushed to wherever the command runs (a script, a delegate's starter).
  std::string pane;
  if (args.agent) {
    pane = *args.agent;
  } else {
    auto herdr = ::zenip::agent::herdr_pane_for_attach();
    if (!herdr) throw Error(herdr.error());
    pane = *herdr;
  }
  auto info = parse_info(args.info);
  if (!info) throw Error(info.error());
  // What the command line knows of the agent, with what the agent says of itself.
  // The command's own git choice: it runs outside any server.
  git::GitChoiceCache git;
  model::AgentIdentity identity =
      ::zenip::agent::detect_agent_identity(*git.current(), args.label, args.model, args.effort, *info);
  // The server pushes to a herdr pane alone, by the same rule; any other value is the
  // agent's own id.
  const bool pushed = ::zenip::agent::attach_pushed(pane, identity);
  const std::vector<std::string> hints = pushed ? attach_hints(identity) : unpushed_attach_hints(identity, args.session);
  model::SessionAttachParams params{.target = args.session,
                                    .agent = pane,
                                    .transport = model::Transport::herdr,
                                    .kinds = args.kind,
                                    .agent_info = std::move(identity),
                                    // The id given outside herdr is the only name the agent gave.
                                    .name = args.name || pushed ? args.name : std::optional<std::string>(pane),
                                    .parent = args.parent,
                                    .thread = args.thread,
                                    .task = args.task};
  send_and_print(connection, methods::session_attach.name, record::to_value(params));
  // After the answer: the attach holds, these say what still keeps the human away.
  std::fflush(stdout);
  for (const std::string& hint : hints) std::fwrite(hint.data(), 1, hint.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zenip::cli::arms
