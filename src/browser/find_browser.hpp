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
// Otherwise the browser's program on PATH, the name order winning over the folder
// order. (The other platform's application bundles are not looked for.)
std::optional<std::filesystem::path> find_browser(const std::optional<std::filesystem::path>& explicit_path);

}  // namespace zenip::browser
