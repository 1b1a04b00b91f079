#pragma once
// The item that starts the local server when the user logs in. On Linux it is an XDG
// autostart entry, "zenip.server.desktop", with the same environment a macOS launch
// agent ("zenip.server.plist") would give. Written or removed when the setting
// server.start_at_login changes; no program is run to announce it.
#include <filesystem>

namespace zenip::settings {

// ZENIP_LAUNCH_AGENTS_DIR when set, else .config/autostart under HOME. Fails with
// "HOME is not set".
std::filesystem::path launch_agents_folder();

// The launch agent file's text for the program and home folder given (both
// XML-escaped: & < >).
std::string login_item_text(const std::filesystem::path& program, const std::filesystem::path& home);

// The autostart entry's text: it runs the program with no subcommand, which starts the
// background server when none answers (`status` asks a running server only and never
// starts one), with ZENIP_HOME (the home folder) and ZENIP_NO_BROWSER=1 set, so that
// nothing opens at login; each word quoted as the desktop entry rules ask, so any path
// survives.
std::string autostart_entry_text(const std::filesystem::path& program, const std::filesystem::path& home);

// On: writes the entry (creating the folder), replacing an earlier one; fails with
// "finding the zenip binary", the home folder's error, or "writing <file>". Off:
// removes the entry when it exists; fails with "deleting <file>".
void set_start_at_login(bool on);

}  // namespace zenip::settings
