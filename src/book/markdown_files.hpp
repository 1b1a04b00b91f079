#pragma once
// The markdown files below a folder, as the folder steps list the pages they carry.
#include <filesystem>
#include <vector>

namespace zenip::book {

// Appends every file with the extension `md` or `markdown` in `folder` and, depth
// first, in its sub folders (links followed), in the order the file system lists them.
// Each folder is entered once, whatever path reaches it, so a link back up never loops.
// A folder that cannot be listed adds nothing. Never fails.
void collect_markdown_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& files);

}  // namespace zenip::book
