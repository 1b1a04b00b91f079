#pragma once
// What the command line does to show a page to the human: in the desktop app, started
// when it does not run, unless showing pages is off; and where the human finds the
// page when no app is installed.
#include <string>
#include <string_view>

namespace zenip::app_client {

// Where the desktop app can be downloaded, and the reason given when none is installed.
inline constexpr std::string_view desktop_app_download = "https://zenip.dev/download";
std::string missing_app_message();

// False while ZENIP_NO_BROWSER is in the environment, whatever its value (the empty
// one too), or `server.open_browser` is stored as the boolean false in config.toml;
// true otherwise, also when the file cannot be read.
bool should_open_browser();

// Shows the page at `url` in the desktop app. Nothing for an empty address or when
// should_open_browser is false; with desktop actions off, the line "open <url>" in
// desktop.log instead. A running app is asked to open it; otherwise the app is
// started and, for an address with a path after its host, asked again for up to 15 s.
// A missing app is told on standard error with the address. Never fails.
void open_in_app(const std::string& url);

// Writes "zenip: <reason>. The page is at <url>" to standard error when `reason` is
// exactly the missing-app message; any other reason prints nothing.
void print_app_missing_hint(std::string_view reason, std::string_view url);

}  // namespace zenip::app_client
