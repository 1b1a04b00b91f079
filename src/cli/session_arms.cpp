// The arms that connect agents and humans to the sessions: open, wait, attach, detach,
// and the helpers every arm shares.
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "agent/detect.hpp"
#include "agent/identity.hpp"
#include "cli/arms.hpp"
#include "cli/composite.hpp"
#include "cli/print.hpp"
#include "cli/validate.hpp"
#include "client/absolute.hpp"
#include "core/error.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "settings/settings.hpp"

namespace zenip::cli::arms {
namespace {

// Only the start of the reason is compared, since what follows it varies. If the wording of the
// reason in the `ui.show` answer changes, this must change too, or report_missing_app falls
// silent.
constexpr std::string_view missing_app_notice = "no zenip app is installed, get it from ";

// Showing pages is off when ZENIP_NO_BROWSER says so or `server.open_browser` is false.
bool launch_allowed() { return settings::switch_on("server.open_browser"); }

// Tells the human where the page is when no desktop app could show it.
void report_missing_app(const json::object& shown, const json::object& opened) {
  // Both texts are needed for the line. When either is missing or not a string nothing is written,
  // and run_open still prints the answer with the reason inside "browser".
  const json::value* reason = shown.if_contains("reason");
  const json::value* url = opened.if_contains("url");
  if (reason == nullptr || !reason->is_string() || url == nullptr || !url->is_string()) return;
  std::string_view why = reason->get_string();
  if (!why.starts_with(missing_app_notice)) return;
  std::string line = "zenip: " + std::string(why) + ". The page is at " + std::string(url->get_string()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The error object of `open` for a path that is not there.
Error missing_path(const std::filesystem::path& path) {
  // With the error code, a failure gives an empty path instead of an exception, and the message
  // then simply ends without a directory.
  std::error_code error;
  std::filesystem::path cwd = std::filesystem::current_path(error);
  // The path goes through absolute_text, which throws its own error for a name that is not valid
  // UTF-8. The directory is converted lossily instead, so odd bytes in it do not stop the message.
  std::string message = absolute_text(path) +
                        " does not exist. Relative paths start in the directory zenip runs in, " +
                        text::from_utf8_lossy(cwd.native());
  return Error::from_json(json::object{{"code", "not_found"}, {"message", message}});
}

}  // namespace

// Absent becomes null, while an empty string stays an empty string, so the server can tell the two
// apart.
json::value text_or_null(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return json::value(*text);
}

// No values give an empty array, not null.
json::value strings(const std::vector<std::string>& values) {
  json::array array;
  for (const auto& value : values) array.emplace_back(value);
  return array;
}

// Detects the identity with no label, model, effort or further details given, unlike run_attach,
// which passes in what the command line said.
json::value caller() {
  return record::to_value(::zenip::agent::detect_agent_identity(std::nullopt, std::nullopt, std::nullopt, {}));
}

// A file name may hold any bytes on some systems, but JSON text has to be UTF-8. Such a path is
// refused here rather than sent altered, when it would name another file.
std::string absolute_text(const std::filesystem::path& path) {
  std::string text = client::absolute_path(path).native();
  if (!text::is_valid_utf8(text)) throw Error("path contains invalid UTF-8 characters");
  return text;
}

void send_and_print(client::ServerConnection& connection, std::string_view method, json::value params) {
  print_json(client::send_request(connection, method, std::move(params)));
}

// Checks the path, opens the document, asks for it to be shown, and prints one answer for both
// requests. A failure in an earlier step throws, so nothing is opened when the path is missing or
// the render check fails.
void run_open(client::ServerConnection& connection, const OpenArgs& args) {
  std::error_code error;
  // A path that cannot be examined, for example for lack of permission, counts as not there.
  bool exists = std::filesystem::exists(args.path, error) && !error;
  // With scaffold a missing path is allowed, and the render check below is then skipped as there
  // is nothing to check yet.
  if (!args.scaffold && !exists) throw missing_path(args.path);
  // Whether a book or a diagram renders is checked before it is shown.
  if (exists && !args.force) check_renders_before_open(connection, args.path, args.format);
  json::object params;
  params["path"] = absolute_text(args.path);
  params["session"] = text_or_null(args.session);
  params["title"] = text_or_null(args.title);
  params["format"] = text_or_null(args.format);
  params["kind"] = text_or_null(args.kind);
  params["scaffold"] = args.scaffold;
  json::value opened = client::send_request(connection, "document.open", std::move(params));
  json::object* answer = opened.if_object();
  const json::value* document = answer != nullptr ? answer->if_contains("document") : nullptr;
  // `document` points into the answer, so it is used before "browser" is added below, which may
  // move the object's members.
  if (!args.no_open && document != nullptr && document->is_string()) {
    json::object show;
    show["document"] = *document;
    show["front"] = !args.background;
    // The request is sent even when launching is not allowed; the server is told so through this
    // field.
    show["launch"] = launch_allowed();
    json::value shown = client::send_request(connection, "ui.show", std::move(show));
    // Must run before the next line, as shown_object points into the value that is moved away
    // there.
    if (const json::object* shown_object = shown.if_object()) report_missing_app(*shown_object, *answer);
    (*answer)["browser"] = std::move(shown);
  }
  print_json(opened);
}

json::object wait_params(const WaitArgs& args) {
  json::object params;
  params["session"] = text_or_null(args.session);
  params["document"] = text_or_null(args.document);
  // The null is spelled out because `since` is not a text and cannot go through text_or_null. A
  // `since` of 0 is therefore sent as 0, not as null.
  params["since"] = args.since ? json::value(*args.since) : json::value(nullptr);
  params["kinds"] = strings(args.kind);
  params["timeout_ms"] = args.timeout;
  params["announce"] = !args.no_announce;
  return params;
}

void run_wait(client::ServerConnection& connection, const WaitArgs& args) {
  send_and_print(connection, "events.wait", wait_params(args));
}

// An agent named on the command line is taken as the pane, and detection runs only without one.
// Detection and the parsing of the details both fail before anything is sent.
void run_attach(client::ServerConnection& connection, const AttachArgs& args) {
  std::string pane;
  if (args.agent) {
    pane = *args.agent;
  } else {
    auto herdr = ::zenip::agent::herdr_pane_for_attach();
    if (!herdr) throw Error(herdr.error());
    pane = *herdr;
  }
  auto info = parse_info(args.info);
  if (!info) throw Error(info.error());
  // What the command line knows of the agent, with what the agent says of itself.
  model::AgentIdentity identity = ::zenip::agent::detect_agent_identity(args.label, args.model, args.effort, *info);
  json::object params;
  params["target"] = text_or_null(args.session);
  params["agent"] = pane;
  params["transport"] = "herdr";
  params["kinds"] = strings(args.kind);
  params["agent_info"] = record::to_value(identity);
  params["name"] = text_or_null(args.name);
  params["parent"] = text_or_null(args.parent);
  params["thread"] = text_or_null(args.thread);
  params["task"] = text_or_null(args.task);
  send_and_print(connection, "session.attach", std::move(params));
}

void run_detach(client::ServerConnection& connection, const Detach& args) {
  json::object params;
  params["target"] = text_or_null(args.session);
  params["name"] = text_or_null(args.name);
  // Here "agent" carries the detected identity, where run_attach sends the pane's text under the
  // same key.
  params["agent"] = caller();
  send_and_print(connection, "session.detach", std::move(params));
}

}  // namespace zenip::cli::arms
