#pragma once
// The item that starts the local server when the user logs in: a per-user launch
// agent file ("zenip.server.plist", a property list) that runs `zenip status`, which
// starts the background server when none answers. Written or removed when the
// setting server.start_at_login changes; no program is run to announce it.
#include <filesystem>

namespace zenip::settings {

// ZENIP_LAUNCH_AGENTS_DIR when set, else Library/LaunchAgents under HOME. Fails
// with "HOME is not set".
std::filesystem::path launch_agents_folder();

// The launch agent file's text for the program and home folder given (both
// XML-escaped: & < >).
std::string login_item_text(const std::filesystem::path& program, const std::filesystem::path& home);

// On: writes the file (creating the folder), replacing an earlier one; fails with
// "finding the zenip binary", the home folder's error, or "writing <file>". Off:
// removes the file when it exists; fails with "deleting <file>".
void set_start_at_login(bool on);

}  // namespace zenip::settings
