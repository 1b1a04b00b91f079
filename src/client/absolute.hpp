#pragma once
// Paths the command line sends are absolute: the server never resolves a relative path
// against its own working folder, which is the home folder, not the agent's.
#include <filesystem>
#include <string_view>

#include "core/json.hpp"

namespace zenip::client {

// `path` joined to the working folder when relative, then resolved by the system (links
// followed); when that fails (nothing there), "." and ".." folded without touching the
// disk. Fails only when the working folder cannot be read.
std::filesystem::path absolute_path(const std::filesystem::path& path);

// "." dropped, each ".." removing the component before it; the disk is not asked.
std::filesystem::path fold_dots(const std::filesystem::path& path);

// "d" followed by one or more ASCII digits and nothing else, such as "d13".
bool is_document_id(std::string_view text);

// Rewrites `params` in place before a request: its string `document`, and for methods
// whose name begins with "document." also its string `target`, become absolute_path's
// text when they name something that exists relative to the working folder and are
// neither a document id nor already absolute. Anything else is left as it is, also when
// the path cannot be made absolute.
void absolutize_path_params(std::string_view method, json::value& params);

}  // namespace zenip::client
