// `open` and `validate`: show a book, a markdown file or a diagram, or only check it.
#include "cli/families.hpp"

namespace zenip::cli {
namespace {

constexpr const char* path_help = "A folder of markdown pages, a markdown file, or a diagram file";

}  // namespace

CommandDef build_open() {
  return command(
      "open", "Show a book of pages or a diagram in the zenip app and print where to find it",
      {
          Arg::positional("path").kind(ValueKind::Path).required().help(path_help),
          Arg::option("session").short_name('s').help(
              "Session to attach the document to, by id or name. Created when missing"),
          Arg::option("title").short_name('t').help(
              "Title shown in the UI, defaults to the diagram title or the file name"),
          Arg::option("format").short_name('f').help("Force a format instead of detecting it, `mermaid` or `book`"),
          Arg::option("kind").short_name('k').help("Diagram kind hint, e.g. `class`"),
          Arg::flag("scaffold").help("Write starter content when the file does not exist yet"),
          Arg::flag("no_open").help("Leave the app alone"),
          Arg::flag("background")
              .conflicts_with({"no_open"})
              .help("Add the document to the app's window without switching to it or raising the window. "
                    "Without it the window switches and comes to the front"),
          Arg::flag("force").help("Show it even when a page or a diagram does not render"),
      });
}

OpenArgs parse_open_args(Matches& m) {
  OpenArgs args;
  args.path = take_path(m, "path");
  args.session = take_optional(m, "session");
  args.title = take_optional(m, "title");
  args.format = take_optional(m, "format");
  args.kind = take_optional(m, "kind");
  args.scaffold = take_flag(m, "scaffold");
  args.no_open = take_flag(m, "no_open");
  args.background = take_flag(m, "background");
  args.force = take_flag(m, "force");
  return args;
}

CommandDef build_validate() {
  return command("validate", "Check that pages, links and diagrams render, without opening anything",
                 {
                     Arg::positional("path").kind(ValueKind::Path).required().help(path_help),
                     Arg::option("format").short_name('f').help(
                         "Force a format instead of detecting it, e.g. `mermaid`"),
                 });
}

ValidateArgs parse_validate_args(Matches& m) {
  ValidateArgs args;
  args.path = take_path(m, "path");
  args.format = take_optional(m, "format");
  return args;
}

}  // namespace zenip::cli
