// `hook`: the hidden entry the hooks of an agent CLI call.
#include "cli/families.hpp"

namespace zenip::cli {

CommandDef build_hook() {
  CommandDef cmd = command("hook",
                           "Called by the hooks of an agent CLI, not for typing. Never starts a server and always "
                           "succeeds. Only a permission hook prints, the human's decision, and it waits for it",
                           {Arg::positional("event").choices<HookEvent>().required()});
  cmd.hidden = true;
  return cmd;
}

Hook parse_hook(Matches& m) { return Hook{take_enum<HookEvent>(m, "event")}; }

}  // namespace zenip::cli
