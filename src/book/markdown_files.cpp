/*
 * Lists markdown files by a recursive walk whose calls share one set of device and inode pairs.
 */
#include "book/markdown_files.hpp"

#include <sys/stat.h>

#include <set>
#include <utility>

#include "core/env.hpp"
#include "core/fs_ops.hpp"

namespace zenip::book {
namespace {

namespace stdfs = std::filesystem;

using FolderIdentity = std::pair<dev_t, ino_t>;

// The comparison is case-sensitive, so `a.MD` is refused, and a file named just `.md` has no
// extension at all.
bool is_markdown_name(const stdfs::path& path) {
  const auto extension = path.extension();
  return extension == ".md" || extension == ".markdown";
}

void collect_below(const stdfs::path& folder, std::vector<stdfs::path>& files, std::set<FolderIdentity>& entered) {
  struct stat status {};
  if (os::stat(folder.c_str(), &status) != 0 || !entered.insert({status.st_dev, status.st_ino}).second) return;
  std::error_code error;
  for (const auto& listed : fs::folder_entries(folder, error)) {
    const auto& path = listed.path();
    struct stat entry {};
    // Tested before the name, so a folder called `notes.md` is walked, not listed; a markdown name
    // whose stat fails is still listed.
    if (os::stat(path.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode)) {
      collect_below(path, files, entered);
    } else if (is_markdown_name(path)) {
      files.push_back(path);
    }
  }
}

}  // namespace

void collect_markdown_files(const stdfs::path& folder, std::vector<stdfs::path>& files) {
  std::set<FolderIdentity> entered;
  collect_below(folder, files, entered);
}

}  // namespace zenip::book
