// `ui`: open the web UI in the desktop app, or print its address.
#include <cstdio>
#include <string>

#include "cli/arms.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "cli/request_params.hpp"
#include "core/error.hpp"
#include "core/process.hpp"
#include "core/record.hpp"
#include "model/catalogue/methods.hpp"
#include "model/server/server_params.hpp"
#include "app_client/client.hpp"
#include "app_client/open_in_app.hpp"

namespace zenip::cli {

CommandDef build_ui() {
  return command("ui", "Open the web UI in the zenip app",
                 {
                     Arg::option("session").short_name('s'),
                     Arg::option("document").short_name('d'),
                     Arg::flag("print").help("Print the URL instead of opening the app"),
                 });
}

UiArgs parse_ui_args(Matches& m) {
  UiArgs args;
  args.session = take_optional(m, "session");
  args.document = take_optional(m, "document");
  args.print = take_flag(m, "print");
  return args;
}

}  // namespace zenip::cli

namespace zenip::cli::arms {
namespace {

// Opens the address with the desktop's default application (`xdg-open`, detached).
// Nothing happens for an empty address or when showing pages is off
// (ZENIP_NO_BROWSER set to any value, `server.open_browser` false). With desktop actions
// off nothing is started either: the line "open <url>" goes to desktop.log, as the bare
// command notes it. Never fails: a program that does not start is told on standard error
// with the address, so the human can open it.
void open_url(const std::string& url) {
  if (url.empty() || !app_client::should_open_browser()) return;
  if (app_client::desktop_disabled()) {
    app_client::open_desktop_log("open " + url);
    return;
  }
  try {
    process::Command command;
    command.argv = {"xdg-open", url};
    process::spawn_detached(command);
  } catch (const Error& error) {
    std::string line = "zenip: cannot open " + url + ": " + error.message() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

json::value ui_params(const UiArgs& args) {
  return request_params(methods::ui_url, model::UiUrlParams{.session = args.session, .document = args.document});
}

std::string answer_url(const json::value& answer) {
  if (const auto* object = answer.if_object()) {
    if (const auto* found = object->if_contains("url"); found != nullptr && found->is_string()) {
      return std::string(found->get_string());
    }
  }
  return {};
}

void run_ui(client::ServerConnection& connection, const UiArgs& args) {
  json::value answer = client::send_request(connection, methods::ui_url.name, ui_params(args));
  if (!args.print) open_url(answer_url(answer));
  print_json(answer);
}

}  // namespace zenip::cli::arms
