/*
 * Shows a page by asking the running app first and starting it only when that fails. The switches
 * are checked before anything is sent, and a freshly started app is asked repeatedly until it
 * takes the address or the time runs out. Failures end in silence or in a hint on standard error.
 */
#include "app_client/open_in_app.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app_client/client.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/json.hpp"
#include "settings/settings.hpp"

namespace zenip::app_client {
namespace {

constexpr auto ask_again_for = std::chrono::seconds(15);
constexpr auto pause_between_asks = std::chrono::milliseconds(200);

// A refusal by a running app gives false just as an unreachable one does, so open_in_app tries a
// launch in both cases.
bool opened(const std::string& url) {
  try {
    app_open(url);
    return true;
  } catch (const Error&) {
    return false;
  }
}

// An app just started shows its start page until it is told which page to show; an
// address that names no page after its host has nothing more to tell it.
bool names_a_page(std::string_view url) {
  const auto scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  const auto slash = rest.find('/');
  return slash != std::string_view::npos && slash + 1 != rest.size();
}

// The limit is checked before each ask, so the last one may end after it. Giving up is silent.
void ask_the_started_app(const std::string& url) {
  const auto started = clock::steady_now();
  while (clock::steady_now() - started < ask_again_for) {
    if (opened(url)) return;
    clock::sleep_for(pause_between_asks);
  }
}

}  // namespace

std::string missing_app_message() {
  return "no zenip app is installed, get it from " + std::string(desktop_app_download);
}

bool should_open_browser() {
  if (std::getenv("ZENIP_NO_BROWSER") != nullptr) return false;
  const std::optional<json::value> stored = settings::setting_value("server.open_browser");
  return !(stored && stored->is_bool() && !stored->get_bool());
}

void open_in_app(const std::string& url) {
  if (url.empty() || !should_open_browser()) return;
  if (desktop_disabled()) {
    open_desktop_log("open " + url);
    return;
  }
  if (opened(url)) return;
  switch (launch_app()) {
    case LaunchOutcome::started:
      if (names_a_page(url)) ask_the_started_app(url);
      return;
    case LaunchOutcome::failed:
      print_app_missing_hint(missing_app_message(), url);
      return;
    // Reached when desktop actions were switched off after the check above, as launch_app reads
    // the switch again. The hint prints nothing for this reason.
    case LaunchOutcome::off:
      print_app_missing_hint("desktop actions are off", url);
      return;
  }
}

void print_app_missing_hint(std::string_view reason, std::string_view url) {
  if (reason != missing_app_message()) return;
  const std::string line = "zenip: " + std::string(reason) + ". The page is at " + std::string(url) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace zenip::app_client
