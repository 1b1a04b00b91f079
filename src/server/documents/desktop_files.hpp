#pragma once
// Files handed to the desktop: opening a file with its default program and showing a
// file in the file manager. On Linux both go through `xdg-open` (revealing opens the
// file's folder); with the desktop switched off (ZENIP_NO_DESKTOP, `developer.desktop`
// false) nothing starts and desktop.log in the home folder gets "open <path>" or
// "reveal <path>" instead.
//
// The program is started detached; a thread of its own reaps it, so the answer never
// waits for the file manager and its exit status is not looked at.
#include <filesystem>

namespace zenip::server {

// Fails "cannot open <path>" with the cause when `xdg-open` cannot be started.
void open_on_desktop(const std::filesystem::path& file);

// Fails "cannot show <path> in the Finder" with the cause when `xdg-open` cannot be
// started for the file's folder.
void reveal_on_desktop(const std::filesystem::path& file);

}  // namespace zenip::server
