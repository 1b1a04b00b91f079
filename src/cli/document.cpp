// `document`: the books and diagram files being shown.
#include "cli/families.hpp"

namespace zenip::cli {
namespace {

ArgDef target() { return Arg::positional("target").required(); }

}  // namespace

CommandDef build_document() {
  return family("document", "Documents are the books and diagram files being shown",
                {
                    command("list", "List documents",
                            {Arg::option("session").short_name('s'), Arg::flag("include_closed")}),
                    command("show", "Show a document with its outline, source and comments", {target()}),
                    command("validate", "Check that the file behind a document renders", {target()}),
                    command("source", "Print only the source of a document", {target()}),
                    command("close", "Stop showing a document", {target()}),
                });
}

DocumentCommand parse_document_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "list") {
    document::List list;
    list.session = take_optional(m, "session");
    list.include_closed = take_flag(m, "include_closed");
    return list;
  }
  if (m.name == "show") return document::Show{take_text(m, "target")};
  if (m.name == "validate") return document::Validate{take_text(m, "target")};
  if (m.name == "source") return document::Source{take_text(m, "target")};
  if (m.name == "close") return document::Close{take_text(m, "target")};
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli
