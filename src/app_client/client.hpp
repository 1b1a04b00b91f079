#pragma once
// zenip's side of the desktop app: the app's channel (one JSON request per
// connection), the console program inside the app's bundle, privileged scripts, and
// the one switch that turns every desktop action off.
//
// Only what the command link needs is here so far.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"

namespace zenip::app_client {

// The one switch of every desktop action: ZENIP_NO_DESKTOP set to any text but the
// empty one ("0" too), or `developer.desktop` stored as the boolean false in
// config.toml (an unreadable file counts as none). Read afresh on every call.
bool desktop_disabled();
// Appends one line to desktop.log in the home folder; never fails.
void open_desktop_log(std::string_view line);

// app.sock in the home folder, or zenip-app-<fnv1a64 of the home>.sock in the
// private socket folder when that path is longer than 96 bytes (client::app_socket_path).
std::filesystem::path app_socket_path();

// Sends `message` to the running app and gives its answer object. Fails with "the
// zenip app does not run", "writing to the app: ...", "reading the app's answer: ...",
// "the app gave no answer", the app's `error` text, or "the app refused".
json::object app_request(const json::object& message);

// Asks the running app to show `target` (a page address or a file); fails as
// app_request does.
void app_open(std::string_view target);
// Asks the running app to bring its window to the front; fails as app_request does.
void app_raise();

enum class LaunchOutcome { off, failed, started };
// Starts zenip_app beside this program, detached, with agent::sandbox_env. Off (and a line in
// desktop.log) while desktop actions are off; failed when there is no app or it cannot
// be started.
LaunchOutcome launch_app();

// A path ending in <name>.app/Contents/MacOS/zenip.
bool app_binary_in_bundle(const std::filesystem::path& path);
// The console program of the desktop app: this program when it lies in an app
// bundle, else the one the running app names. Never fails.
std::optional<std::filesystem::path> app_cli_path();

// A step that would need administrator rights. Nothing here runs a command with
// them: while desktop actions are off the step is noted in the desktop log
// ("administrator: <step>") and fails with "desktop actions are off"; otherwise it
// fails as a step whose program is missing does, with `no_administrator_rights`.
// Nothing runs either way.
inline constexpr std::string_view no_administrator_rights = "no program here runs a command with administrator rights";
[[noreturn]] void refuse_administrator_step(std::string_view step);

}  // namespace zenip::app_client
