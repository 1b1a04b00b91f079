// `task`: the task lists in pages.
#include "cli/families.hpp"

namespace zenip::cli {
namespace {

std::vector<ArgDef> item_args() {
  return {Arg::positional("document").required(), Arg::positional("page").required(),
          Arg::positional("keys").required().multiple()};
}

}  // namespace

CommandDef build_task() {
  return family("task", "Task lists in pages: see how far they are, tick their items",
                {
                    command("list",
                            "The task lists of a page with their items and keys. Without a page, how far every "
                            "page of the book is",
                            {Arg::positional("document").required(), Arg::positional("page")}),
                    command("check", "Tick task items, named by their keys: `plan/3`", item_args()),
                    command("uncheck", "Untick task items", item_args()),
                });
}

TaskCommand parse_task_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  if (m.name == "list") {
    task::List list;
    list.document = take_text(m, "document");
    list.page = take_optional(m, "page");
    return list;
  }
  if (m.name == "check" || m.name == "uncheck") {
    std::string document = take_text(m, "document");
    std::string page = take_text(m, "page");
    std::vector<std::string> keys = take_list(m, "keys");
    if (m.name == "check") return task::Check{std::move(document), std::move(page), std::move(keys)};
    return task::Uncheck{std::move(document), std::move(page), std::move(keys)};
  }
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli
