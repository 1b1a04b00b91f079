// `plugin`: the plugins that draw fenced blocks in pages.
#include "cli/families.hpp"

namespace zenip::cli {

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
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli
