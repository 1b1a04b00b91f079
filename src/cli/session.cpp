// `session`: the sessions that group the documents of one piece of work.
#include <variant>

#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/request_params.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"
#include "model/server/server_params.hpp"
#include "model/sessions/session_params.hpp"

namespace zenip::cli {
namespace {

// Shared by show, brief, title and close, whose parse arms all take the id "target". Being
// required, it is read there with take_text, which throws when it is missing.
ArgDef session_target() { return Arg::positional("target").required(); }

}  // namespace

// Puts the subcommands into a definition begun elsewhere: whatever subcommands it carried are
// replaced, and its other fields stay as they came. The names and ids here are the ones
// parse_session_command looks for, so both change together.
CommandDef augment_session_subcommands(CommandDef session) {
  session.subcommands = {
      command("list", "List sessions", {Arg::flag("include_closed")}),
      command("create", "Create a session",
              {
                  Arg::positional("name").help("Name agents and humans use to refer to the session"),
                  Arg::option("cwd").kind(ValueKind::Path),
                  Arg::option("brief").help("One or two sentences telling the human what to look at"),
              }),
      command("show", "Show one session with its documents", {session_target()}),
      command("brief", "Set or clear the brief shown above the document list",
              {session_target(), Arg::positional("brief").help("Omit to clear the brief")}),
      command("title",
              "Set or clear the title its tab shows. Without one the tab shows the title of the session's first "
              "document",
              {session_target(), Arg::positional("title").help("Omit to clear the title")}),
      command("close", "Close a session and its documents", {session_target()}),
  };
  // The definition came in by value, so the caller gets the filled copy back and has to use that
  // one.
  return session;
}

// Turns the chosen subcommand into its alternative of SessionCommand. take_subcommand moves the
// nested matches out of `matches`, so this can run only once on them.
SessionCommand parse_session_command(Matches& matches) {
  Matches m = take_subcommand(matches);
  // take_flag throws when the flag has no value at all, so the matches must hold "false" for a
  // flag that was not typed.
  if (m.name == "list") return session::List{take_flag(m, "include_closed")};
  if (m.name == "create") {
    session::Create create;
    create.name = take_optional(m, "name");
    // The folder stays as typed here, or empty. session_params makes it absolute and fills in the
    // current directory.
    create.cwd = take_optional_path(m, "cwd");
    create.brief = take_optional(m, "brief");
    return create;
  }
  if (m.name == "show") return session::Show{take_text(m, "target")};
  if (m.name == "brief") {
    session::Brief brief;
    brief.target = take_text(m, "target");
    // An omitted text stays nullopt rather than becoming an empty string. That is how a request to
    // clear the brief is told from one that sets it.
    brief.brief = take_optional(m, "brief");
    return brief;
  }
  if (m.name == "title") {
    session::Title title;
    title.target = take_text(m, "target");
    title.title = take_optional(m, "title");
    return title;
  }
  if (m.name == "close") return session::Close{take_text(m, "target")};
  // Throws, so no path leaves the function without a value.
  unknown_subcommand(m.name);
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
// The visit compiles only when every alternative has a handler, so a new subcommand must be added
// here as well as in session_params. Both must name the same catalogue method for it, since
// run_session sends the name from here with the parameters from there.
std::string_view session_method(const SessionCommand& command) {
  return std::visit(Overload{[](const session::List&) { return methods::session_list.name; },
                             [](const session::Create&) { return methods::session_create.name; },
                             [](const session::Show&) { return methods::session_get.name; },
                             [](const session::Brief&) { return methods::session_brief.name; },
                             [](const session::Title&) { return methods::session_title.name; },
                             [](const session::Close&) { return methods::session_close.name; }},
                    command);
}

json::value session_params(const SessionCommand& command) {
  return std::visit(
      Overload{[](const session::List& list) -> json::value {
                 return request_params(methods::session_list, model::SessionListParams{.include_closed = list.include_closed, .known = {}});
               },
               [](const session::Create& create) -> json::value {
                 // Without a folder, "." is resolved to the directory the command runs in. It has
                 // to be absolute before it is sent, because the server works in its home folder
                 // and would read a relative path from there.
                 return request_params(methods::session_create, model::SessionCreateParams{
                     .name = create.name, .cwd = absolute_text(create.cwd.value_or(".")), .brief = create.brief});
               },
               [](const session::Show& show) -> json::value {
                 return request_params(methods::session_get, model::TargetParams{show.target});
               },
               [](const session::Brief& brief) -> json::value {
                 // An absent brief is handed on as absent, which the command's help describes as
                 // clearing it. The title below works the same way.
                 return request_params(methods::session_brief, model::BriefParams{.target = brief.target, .brief = brief.brief});
               },
               [](const session::Title& title) -> json::value {
                 return request_params(methods::session_title, model::TitleParams{.target = title.target, .title = title.title});
               },
               [](const session::Close& close) -> json::value {
                 return request_params(methods::session_close, model::TargetParams{close.target});
               }},
      command);
}

void run_session(client::ServerConnection& connection, const SessionCommand& command) {
  send_and_print(connection, session_method(command), session_params(command));
}

}  // namespace zenip::cli::arms
