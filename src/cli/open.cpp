// `open` and `validate`: show a book, a markdown file or a diagram, or only check it.
#include <cstdio>
#include <system_error>

#include "app_client/open_in_app.hpp"
#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "cli/validate.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "model/documents/document_params.hpp"
#include "model/catalogue/methods.hpp"

namespace zenip::cli {
namespace {

// Declares the arguments of `open` and `validate`, turns their matches into plain structs, and
// runs `open` against the server. The parse functions look matches up by the long names the build
// functions declare, so a renamed argument has to change in both. run_open works in a fixed order:
// the path is checked, then the rendering, then the document is opened, and only then shown,
// because the show request needs the id from the first answer.
constexpr const char* path_help = "A folder of markdown pages, a markdown file, or a diagram file";

}  // namespace

// `background` and `no_open` exclude each other because the first only shapes the show request,
// which the second leaves out altogether.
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

// Fills in no defaults: session, title, format and kind go on as the matches hold them, and
// run_open copies them into the request unchanged.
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

namespace zenip::cli::arms {
namespace {

// Tells the human where the page is when no desktop app could show it.
void report_missing_app(const json::object& shown, const json::object& opened) {
  // The reason comes from the show answer and the address from the document answer. get_string
  // needs a value that is a string, so when either member is absent or of another kind no hint is
  // printed.
  const json::value* reason = shown.if_contains("reason");
  const json::value* url = opened.if_contains("url");
  if (reason == nullptr || !reason->is_string() || url == nullptr || !url->is_string()) return;
  app_client::print_app_missing_hint(reason->get_string(), url->get_string());
}

// The error object of `open` for a path that is not there.
Error missing_path(const std::filesystem::path& path) {
  std::error_code error;
  // The error code keeps an unreadable working directory from throwing here, which would hide the
  // not_found error being built.
  std::filesystem::path cwd = fs::current_path(error);
  std::string message = absolute_text(path) +
                        " does not exist. Relative paths start in the directory zenip runs in, " +
                        text::from_utf8_lossy(cwd.native());
  return Error::from_json(json::object{{"code", "not_found"}, {"message", message}});
}

}  // namespace

void run_open(client::ServerConnection& connection, const OpenArgs& args) {
  std::error_code error;
  // A path that cannot be examined counts as absent. With `--scaffold` an absent path still goes
  // to the server, and the render check is skipped because there is nothing to check yet.
  bool exists = fs::exists(args.path, error) && !error;
  if (!args.scaffold && !exists) throw missing_path(args.path);
  // Whether a book or a diagram renders is checked before it is shown.
  if (exists && !args.force) check_renders_before_open(connection, args.path, args.format);
  // A relative path means something only in this process's working directory, so the request
  // carries it as absolute text.
  model::DocumentOpenParams params{.path = absolute_text(args.path),
                                   .session = args.session,
                                   .title = args.title,
                                   .format = args.format,
                                   .kind = args.kind,
                                   .scaffold = args.scaffold};
  json::value opened = client::send_request(connection, methods::document_open.name, record::to_value(params));
  // Points into `opened`, so the `browser` member added through it shows up in the printed answer.
  // For an answer that is not an object it is null, nothing is shown and the answer is printed as
  // it came.
  json::object* answer = opened.if_object();
  // The answer is the document view, whose `id` names the document to show (an answer
  // naming it `document` is taken too).
  const json::value* document = answer != nullptr ? answer->if_contains("id") : nullptr;
  // May leave `document` null again when the answer has neither member, which is why the next test
  // checks it once more.
  if ((document == nullptr || !document->is_string()) && answer != nullptr) document = answer->if_contains("document");
  // A `document` that is not null was found through `answer`, so `answer` can be dereferenced
  // inside without its own check.
  if (!args.no_open && document != nullptr && document->is_string()) {
    model::UiShowParams show{
        .document = std::string(document->get_string()), .front = !args.background, .launch = app_client::should_open_browser()};
    json::value shown = client::send_request(connection, methods::ui_show.name, record::to_value(show));
    // Has to run before `shown` is moved into the answer, since `shown_object` points into it.
    if (const json::object* shown_object = shown.if_object()) report_missing_app(*shown_object, *answer);
    (*answer)["browser"] = std::move(shown);
  }
  // One JSON document covers both requests. With `--no_open` it is the same answer without
  // `browser`.
  print_json(opened);
}

}  // namespace zenip::cli::arms
