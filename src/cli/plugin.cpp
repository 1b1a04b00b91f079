// `plugin`: the plugins that draw fenced blocks in pages. `list` asks the server;
// `new` writes a plugin folder itself, without a server.
#include <iostream>
#include <system_error>

#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/request_params.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"
#include "model/settings/settings_params.hpp"
#include "plugin/scaffold.hpp"

namespace zenip::cli {

// Declares, parses and runs the `plugin` commands, which split into two paths. `list` goes through
// run_plugin and needs a server connection, while `new` goes through run_plugin_new and only
// writes files. runs_without_server tells the two apart, so it has to be asked before a connection
// is made for the command.
CommandDef build_plugin() {
  return family(
      "plugin", "Plugins that draw fenced blocks in pages",
      {
          command("list",
                  "The built-in and installed plugins. With a book, also the plugins its zenip.toml names: what "
                  "that book can draw with. Each with its origin, builtin, installed or book",
                  {Arg::positional("book").help("The book: its folder, a page in it, or its document id (d13)")}),
          command("new", "Write a working plugin to start from: manifest, server half in Node, browser half as an ES module",
                  {
                      Arg::positional("dir").kind(ValueKind::Path).required().help("Folder to create"),
                      Arg::option("id").help("Plugin id, defaults to the folder name"),
                      Arg::option("fence").help("Fence language the plugin claims, defaults to the id"),
                  }),
      });
}

// `id` and `fence` stay unset when not typed; their defaults are left to the scaffold code.
PluginCommand parse_plugin_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "list") return plugin::List{take_optional(m, "book")};
  if (m.name == "new") {
    plugin::New created;
    created.dir = take_path(m, "dir");
    created.id = take_optional(m, "id");
    created.fence = take_optional(m, "fence");
    return created;
  }
  // Must not return, since no PluginCommand exists at this point.
  unknown_subcommand(m.name);
}

namespace arms {

json::value plugin_list_params(const plugin::List& list) {
  // A path on disk goes as an absolute path; anything else is a document id or path
  // the server looks up.
  std::optional<std::string> document;
  // Without a book `document` stays unset, which asks for the plugins that do not depend on any
  // book.
  if (list.book) document = document_text(*list.book);
  return request_params(methods::plugin_list, model::PluginListParams{document});
}

// True for `new` alone. Another command that works without a server has to be added here and given
// its own run function.
bool runs_without_server(const PluginCommand& command) { return std::holds_alternative<plugin::New>(command); }

// Prints the result of the scaffold on standard output, ended by a newline, without going through
// send_and_print.
void run_plugin_new(const plugin::New& created) {
  auto result = zenip::plugin::scaffold_plugin(created.dir, created.id, created.fence);
  std::cout << zenip::plugin::write_scaffold_result(result) << "\n";
}

void run_plugin(client::ServerConnection& connection, const PluginCommand& command) {
  // Any other alternative is passed over silently: `new` sends no request and belongs to
  // run_plugin_new.
  if (const auto* list = std::get_if<plugin::List>(&command)) send_and_print(connection, methods::plugin_list.name, plugin_list_params(*list));
}

}  // namespace arms

}  // namespace zenip::cli
