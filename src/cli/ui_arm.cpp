// The arm of `ui`: asks the server for the web front end's address (`ui.url`), shows
// it to the human unless `--print` is given, and prints the answer.
#include <cstdio>
#include <string>

#include "cli/arms.hpp"
#include "cli/print.hpp"
#include "core/error.hpp"
#include "core/process.hpp"
#include "settings/settings.hpp"

namespace zenip::cli::arms {
namespace {

// Opens the address with the desktop's default application (`xdg-open`, detached).
// Nothing happens for an empty address or when showing pages is off
// (ZENIP_NO_BROWSER, `server.open_browser` false). Never fails: a program that does
// not start is told on standard error with the address, so the human can open it.
void open_url(const std::string& url) {
  if (url.empty() || !settings::switch_on("server.open_browser")) return;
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

json::object ui_params(const UiArgs& args) {
  json::object params;
  params["session"] = text_or_null(args.session);
  params["document"] = text_or_null(args.document);
  return params;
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
  json::value answer = client::send_request(connection, "ui.url", ui_params(args));
  if (!args.print) open_url(answer_url(answer));
  print_json(answer);
}

}  // namespace zenip::cli::arms
