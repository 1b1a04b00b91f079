// `view`: the view blocks in pages.
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "model/catalogue/methods.hpp"
#include "render/view_rows.hpp"

namespace zenip::cli {

// `page` and `document` are required, so `parse_view_command` can read both as plain text. `block`
// may be missing, and then every view block of the page is printed.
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

// The names read here have to match the ones declared in `build_view`. `unknown_subcommand` must
// not come back, because no value is returned after it.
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

namespace zenip::cli::arms {

// Walks the blocks of a page answer in their order and turns each view block into rows. Without
// `block` all of them are taken.
json::value views_of(const json::value& answer, const std::optional<std::string>& block) {
  json::array views;
  std::error_code error;
  const json::value* blocks = answer.find_pointer("/blocks", error);
  if (blocks != nullptr && blocks->is_array()) {
    for (const auto& entry : blocks->get_array()) {
      const json::value* plugin = entry.find_pointer("/plugin/plugin", error);
      // A block whose plugin name is missing or no string is passed over like one of another
      // plugin.
      if (plugin == nullptr || !plugin->is_string() || plugin->get_string() != "view") continue;
      const json::value* key = entry.find_pointer("/key", error);
      const std::string key_text = key != nullptr && key->is_string() ? std::string(key->get_string()) : "";
      // The key is tested again beside its text: a block without a string key has the text "",
      // which would otherwise match `--block ""`.
      if (block && (key == nullptr || !key->is_string() || key_text != *block)) continue;
      const json::value* data = entry.find_pointer("/plugin/data", error);
      // A view block without data still gives an entry, built from JSON null.
      views.push_back(render::view_rows(key_text, data != nullptr ? *data : json::value(nullptr)));
    }
  }
  // Missing `blocks`, no view block and an unmatched key all end here, so an empty array is never
  // printed.
  if (views.empty()) {
    throw Error(block ? "the page has no view block `" + *block + "`" : std::string("the page has no view block"));
  }
  return views;
}

// The server is asked for the whole page. The choice by `--block` happens on this side, after the
// answer has come.
void run_view(client::ServerConnection& connection, const ViewCommand& command) {
  const auto& show = std::get<view::Show>(command);
  json::value answer =
      client::send_request(connection, methods::page_get.name, json::object{{"document", show.document}, {"page", show.page}});
  print_json(views_of(answer, show.block));
}

}  // namespace zenip::cli::arms
