#pragma once
// A leading "~" of a path a person wrote, and its shortening back for what the system
// shows: one rule for every setting, property and message. HOME stands for "~" only
// when it is set and not empty; without it "~/..." is left as written, never read as a
// path at the root ("/...") or below the working folder (an empty HOME joined).
#include <filesystem>
#include <string>
#include <string_view>

namespace zenip::home_path {

// "~/rest" as HOME joined with rest; any other path ("~" alone and "~user/..." too),
// and every path while HOME is unset or empty, unchanged.
std::string expanded(std::string_view path);

// A path that lies below HOME as "~/" and the rest below it; anything else (HOME itself,
// a path elsewhere, any path while HOME is unset, empty or "/") as it is.
std::string shortened(const std::filesystem::path& path);

}  // namespace zenip::home_path
