// `detach`, and `hook`, the hidden entry the hooks of an agent CLI call.
#include "cli/families.hpp"

namespace zenip::cli {

// Both options are declared without `required`, so plain `detach` parses; parse_detach reads them
// back by the same keys.
CommandDef build_detach() {
  return command("detach", "Stop the pushes started with `attach`: you leave the session",
                 {
                     Arg::option("session").short_name('s'),
                     Arg::option("name").help("Another agent of the session to end, by name. Without it, you"),
                 });
}

// An option not given stays unset, and an unset `name` means the caller: `detach --name builder`
// ends another agent's pushes, plain `detach` your own.
Detach parse_detach(Matches& m) {
  Detach args;
  args.session = take_optional(m, "session");
  args.name = take_optional(m, "name");
  return args;
}

CommandDef build_hook() {
  CommandDef cmd = command("hook",
                           "Called by the hooks of an agent CLI, not for typing. Never starts a server and always "
                           "succeeds. Only a permission hook prints, the human's decision, and it waits for it",
                           {Arg::positional("event").choices<HookEvent>().required()});
  cmd.hidden = true;
  return cmd;
}

// build_hook makes `event` required and limits it to the choices of HookEvent, so a value is there
// to take.
Hook parse_hook(Matches& m) { return Hook{take_enum<HookEvent>(m, "event")}; }

}  // namespace zenip::cli
