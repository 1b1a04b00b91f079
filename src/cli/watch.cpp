// `watch`: be pushed when one object changes. The arguments on `watch` itself add a watch;
// `list` and `remove` are its only subcommands, and the two forms exclude each other.
// Each form is one request whose answer is printed.
#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/request_params.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "model/decoded/decoded.hpp"
#include "model/catalogue/methods.hpp"
#include "model/sessions/watch_params.hpp"

namespace zenip::cli {

// The rules between the options leave these targets: a page alone, a page with a block, a page
// with a property, or a node with or without `--diagram` and `--page`. `document` is not marked as
// required, because `list` and `remove` do without it; `watch_params` checks it for the add form.
CommandDef build_watch() {
  CommandDef watch = command(
      "watch",
      "Be pushed when one object changes: a page, a block of it, a property, a node of a diagram, whoever changes it. "
      "`zenip watch list` and `zenip watch remove`",
      {
          Arg::positional("document").help("The document, by id or path, `d13`"),
          Arg::option("page").help("The page to watch, by its id. Alone it watches the whole page"),
          Arg::option("block").requires_args({"page"}).help(
              "A block of the page by its key, `reihenfolge/2`, from `zenip page show`"),
          Arg::option("property").requires_args({"page"}).conflicts_with({"block"}).help(
              "A property of the page, `Status`"),
          Arg::option("diagram").requires_args({"node"}).help(
              "The diagram of the node: a diagram file of the book, `modell.mmd`, or with --page the id of a diagram "
              "on that page. Left out when the document is a diagram"),
          Arg::option("node").conflicts_with({"block", "property"}).help(
              "A node of the diagram by its key or its label, `Session`. It changes with its own lines and with the "
              "relations it has"),
          Arg::flag("once").help("End the watch after the first change it reports"),
          Arg::option("as_name").long_name("as").help("A subagent of yours watches, by its name"),
      });
  // Makes the parser refuse a mix such as `watch d13 list`, so the fields of the add form and a
  // subcommand do not arrive together.
  watch.args_conflict_with_subcommands = true;
  watch.subcommands = {
      command("list", "Your watches, or with --all every watch of the session",
              {Arg::option("session").short_name('s'), Arg::flag("all"), Arg::option("as_name").long_name("as")}),
      command("remove", "End a watch, `w3`", {Arg::positional("id").required()}),
  };
  return watch;
}

// An empty `args.command` stands for the add form, and `watch_method` and `watch_params` both
// decide by it. The add fields are read in either case, but are not used once a subcommand is set.
WatchArgs parse_watch_args(Matches& m) {
  WatchArgs args;
  if (m.subcommand && (m.subcommand->name == "list" || m.subcommand->name == "remove")) {
    Matches chosen = take_subcommand(m);
    if (chosen.name == "list") {
      watch::List list;
      list.session = take_optional(chosen, "session");
      list.all = take_flag(chosen, "all");
      list.as_name = take_optional(chosen, "as_name");
      args.command = list;
    } else {
      // With the two names tested above, whatever is not `list` is `remove`. A third subcommand
      // needs its own branch here, in the condition above and in the two functions that look at
      // `args.command`.
      args.command = watch::Remove{take_text(chosen, "id")};
    }
  }
  WatchAddArgs& add = args.add;
  add.document = take_optional(m, "document");
  add.page = take_optional(m, "page");
  add.block = take_optional(m, "block");
  add.property = take_optional(m, "property");
  add.diagram = take_optional(m, "diagram");
  add.node = take_optional(m, "node");
  add.once = take_flag(m, "once");
  add.as_name = take_optional(m, "as_name");
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {

// Has to pick the same form as `watch_params`, since the method and its parameters go out in one
// request.
std::string_view watch_method(const WatchArgs& args) {
  if (!args.command) return methods::watch_add.name;
  return std::holds_alternative<watch::List>(*args.command) ? methods::watch_list.name : methods::watch_remove.name;
}

// Builds the parameters of the chosen form. The caller's identity goes along when adding and
// listing; a removal is sent with the id alone.
json::value watch_params(const WatchArgs& args) {
  const auto caller = ::zenip::agent::caller_identity();
  if (args.command) {
    if (const auto* list = std::get_if<watch::List>(&*args.command)) {
      // The members are filled by position, so this order has to follow the declaration of
      // `WatchListParams`.
      return request_params(methods::watch_list, model::WatchListParams{list->session, list->all, caller, list->as_name});
    }
    return request_params(methods::watch_remove, model::WatchRemoveParams{std::get<watch::Remove>(*args.command).id});
  }
  const WatchAddArgs& add = args.add;
  if (!add.document) throw Error("name the document to watch, `zenip watch d13 --page <page>`");
  // Also filled by position. `page`, `block`, `property`, `diagram` and `node` are all read the
  // same way, so two of them swapped may well compile and watch the wrong thing.
  return request_params(methods::watch_add, model::WatchAddParams{*add.document, add.page, add.block, add.property, add.diagram,
                                                add.node, add.once, caller, add.as_name});
}

void run_watch(client::ServerConnection& connection, const WatchArgs& args) {
  // Parameters first: a watch without a document fails before anything is sent.
  json::value params = watch_params(args);
  // `watch_method` reads `args` and not `params`, so the move beside it is harmless in whatever
  // order the arguments are evaluated.
  send_and_print(connection, watch_method(args), std::move(params));
}

}  // namespace zenip::cli::arms
