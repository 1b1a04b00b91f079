// `ui`: open the web UI in the desktop app, or print its address.
#include "cli/families.hpp"

namespace zenip::cli {

CommandDef build_ui() {
  return command("ui", "Open the web UI in the zenip app",
                 {
                     Arg::option("session").short_name('s'),
                     Arg::option("document").short_name('d'),
                     Arg::flag("print").help("Print the URL instead of opening the app"),
                 });
}

UiArgs parse_ui_args(Matches& m) {
  UiArgs args;
  args.session = take_optional(m, "session");
  args.document = take_optional(m, "document");
  args.print = take_flag(m, "print");
  return args;
}

}  // namespace zenip::cli
