#pragma once
// The walk that finds a book's page files: the markdown files below a folder, depth
// first, each folder's entries in the byte order of their names. It keeps out of
// plugin folders (a folder holding a regular file "zenip-plugin.toml", so a plugin kept
// inside a book adds no pages with its README.md), out of the build and dependency
// folders that plugins and code projects carry, out of hidden entries, and out of the
// folders (or files) its caller excludes.
//
// Links are followed: a link to a folder is walked like the folder. Each folder is
// walked once, whatever path reaches it (folders are known by device and inode): a
// link back up ends there, and links that fan out (each level linking twice to the
// next) cost one visit per folder, not one per path. A walk enters at most
// `walk_folder_limit` folders, so a walk of / or /proc ends too; the caller's cancel
// flag (core/cancel.hpp) ends it early.
//
// Nothing here fails or reports: a folder that cannot be listed adds nothing, an entry
// that cannot be read is left out, and an entry whose kind cannot be read is judged by
// its name. The pieces below the walk are shared with the book's own folder walk and
// its change stamps, which must agree with it about what a book is made of.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zenip::plugin {

// The file that makes a folder a plugin's folder.
inline constexpr std::string_view plugin_manifest_name = "zenip-plugin.toml";

// Folder names that are never walked, compared exactly: dist, build, target, vendor and
// node_modules.
bool is_never_walked_name(std::string_view name);

// Whether a file name has the extension "md" or "markdown", exactly (case included). The
// extension is the text after the last "."; a name whose only "." is its first character
// has none.
bool is_page_file_name(std::string_view name);

// Whether `folder` holds a regular file "zenip-plugin.toml" (links followed; a folder of
// that name does not count).
bool holds_plugin_manifest(const std::filesystem::path& folder);

// The names of a folder's entries in byte order (upper-case letters before lower-case
// ones), "." and ".." left out. False when the folder cannot be listed.
bool sorted_entry_names(const std::filesystem::path& folder, std::vector<std::string>& names);

// The most folders one walk enters.
inline constexpr std::size_t walk_folder_limit = 10000;

// The folders a walk has entered, by device and inode.
class FolderTrail {
 public:
  // Enters the folder with this identity; false (and nothing entered) when the walk has
  // entered it before, by any path, or has entered `walk_folder_limit` folders already.
  // Throws cancel::Cancelled when the caller has gone.
  bool enter(dev_t device, ino_t inode);
  // Whether a folder was refused for the limit.
  bool full() const { return full_; }

 private:
  struct IdentityHash {
    std::size_t operator()(const std::pair<dev_t, ino_t>& id) const noexcept {
      return std::hash<ino_t>()(id.second) * 31 + std::hash<dev_t>()(id.first);
    }
  };
  std::unordered_set<std::pair<dev_t, ino_t>, IdentityHash> entered_;
  bool full_ = false;
};

// Appends to `pages` the path of every page file below `folder` (the folder joined with
// each name as listed, not made canonical), depth first in name order. An entry whose
// path equals one of `excluded` (compared component by component) is passed over, at
// any depth.
void collect_page_files(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& excluded,
                        std::vector<std::filesystem::path>& pages);

}  // namespace zenip::plugin
