// `view`: the view blocks in pages.
#include "cli/families.hpp"

namespace zenip::cli {

CommandDef build_view() {
  return family("view", "View blocks in pages: the pages they show as a board, a list or a table",
                {
                    command("show",
                            "The pages the view blocks of a page show, in their order: in columns for a board, "
                            "under headings for a grouped list. Move a card with `page set`, its status for the "
                            "column and `Rank` for its place",
                            {
                                Arg::positional("document").required(),
                                Arg::positional("page").required(),
                                Arg::option("block").help("Only this block, by the key `page show` prints"),
                            }),
                });
}

ViewCommand parse_view_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "show") {
    view::Show show;
    show.document = take_text(m, "document");
    show.page = take_text(m, "page");
    show.block = take_optional(m, "block");
    return show;
  }
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli
