#pragma once
// Which browser draws diagrams into pictures: the one named on the command line (or in
// ZENIP_BROWSER), else the first Chromium-based browser found in the application
// folders, else on PATH.
#include <filesystem>
#include <optional>

namespace zenip::browser {

// The path back when it names an existing file (links followed); nothing for a
// missing or unreadable path and for a folder.
std::optional<std::filesystem::path> existing_file(const std::filesystem::path& path);

// An explicit path is returned unchecked (the drawing reports a missing program).
// Otherwise the application folders ("/Applications", then "Applications" under HOME)
// win over PATH; within them the folder order wins over the program order; on PATH the
// name order wins over the folder order.
std::optional<std::filesystem::path> find_browser(const std::optional<std::filesystem::path>& explicit_path);

}  // namespace zenip::browser
