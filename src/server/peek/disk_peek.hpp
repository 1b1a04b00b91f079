#pragma once
// Peeking at the working tree: a file (its text, or why it is withheld) or the project
// root folder, with the listings of the folders from the root down.
#include <filesystem>

#include "model/documents/peek.hpp"
#include "project/project.hpp"

namespace zenip::server::peek {

// Refuses private environment files; the project root gives `withheld` "folder"; a
// regular file gives its size and its text, or "large" (over 1 MiB, not read) or
// "binary". Links are followed, and a path that does not resolve to the root or a
// regular file inside it "does not exist", so no reference or link can show a file
// outside its project.
model::FilePeek peek_path(const project::Project& project, const std::filesystem::path& path);

}  // namespace zenip::server::peek
