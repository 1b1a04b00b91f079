// `working`: tell the human what you are working on, or that you are done.
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "core/record.hpp"
#include "model/agents/agent_params.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {

// `document` and `note` are needed unless `--done` is given, and `--done` refuses them as well as
// `--page`. `--session` and `--as` go with both forms, so a subagent's note can be cleared by its
// name.
CommandDef build_working() {
  return command(
      "working",
      "Tell the human what you are working on, shown on the page and in the page list while you do. `--done` "
      "clears it",
      {
          Arg::positional("document").required().required_unless("done").help(
              "Document you work on, by id or path"),
          Arg::positional("note").required().required_unless("done").help(
              "One sentence on what you do, e.g. \"Baue Kapitel 4 um\""),
          Arg::option("page").short_name('p').help("Page of a book the work is on"),
          Arg::option("session").short_name('s').help("Session, when more than one is live"),
          Arg::flag("done").conflicts_with({"document", "note", "page"}).help(
              "You are finished. Clears what `working` said"),
          Arg::option("as_name").long_name("as").help("Say it for your subagent of this name"),
      });
}

// `document` and `note` are read as optional although the command demands them, because with
// `--done` neither is there.
WorkingArgs parse_working_args(Matches& m) {
  WorkingArgs args;
  args.document = take_optional(m, "document");
  args.note = take_optional(m, "note");
  args.page = take_optional(m, "page");
  args.session = take_optional(m, "session");
  args.done = take_flag(m, "done");
  args.as_name = take_optional(m, "as_name");
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {

// Setting and clearing use the same request; what tells them apart is whether `document` and
// `note` are filled.
json::value working_params(const WorkingArgs& args) {
  model::ActivityParams params;
  // The session typed on the command line is called `target` in the request.
  params.target = args.session;
  // `--done` clears: no document and no note, whatever else was typed.
  if (!args.done) {
    params.document = args.document;
    params.note = args.note;
  }
  // Copied in both forms. The parser refuses `--page` beside `--done`, so a parsed clearing
  // carries no page.
  params.page = args.page;
  params.agent = detected_caller();
  params.as = args.as_name;
  return record::to_value(params);
}

void run_working(client::ServerConnection& connection, const WorkingArgs& args) {
  send_and_print(connection, methods::session_activity.name, working_params(args));
}

}  // namespace zenip::cli::arms
