#pragma once
// The file of a plugin's folder that a URL path names, for the route that serves a
// plugin's browser half (its module, style sheet, pictures): resolved on disk (links and
// ".." followed), and only when it is a regular file inside the plugin's folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace zenip::plugin {

// None when nothing is there, when it lies outside `folder` (compared component by
// component after resolving both), or when it is no regular file.
std::optional<std::filesystem::path> plugin_file_path(const std::filesystem::path& folder, std::string_view path);

}  // namespace zenip::plugin
