// `export`: the conversations written out as markdown.
#include "cli/families.hpp"

namespace zenip::cli {

CommandDef build_export() {
  return command("export", "Write the conversations out as markdown, one after the other",
                 {
                     Arg::positional("document").help(
                         "Document to export, by id or path. Omit it to export a whole session"),
                     Arg::option("session").short_name('s'),
                     Arg::option("out").short_name('o').kind(ValueKind::Path).help(
                         "Write to this file instead of printing"),
                     Arg::flag("include_resolved").help("Include resolved threads"),
                 });
}

ExportArgs parse_export_args(Matches& m) {
  ExportArgs args;
  args.document = take_optional(m, "document");
  args.session = take_optional(m, "session");
  args.out = take_optional_path(m, "out");
  args.include_resolved = take_flag(m, "include_resolved");
  return args;
}

}  // namespace zenip::cli
