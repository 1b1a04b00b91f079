/*
 * Walks a book's folder tree by recursion and gathers its page files. collect_page_files creates
 * one FolderTrail and enters the start folder; walk_page_folder then lists a folder, skips what
 * does not belong to the book, descends into the subfolders the trail admits and appends other
 * entries by extension. The trail is passed by reference through the whole recursion, so its
 * record of folders and its limit count across all branches.
 */
#include "plugin/page_walk.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "core/cancel.hpp"
#include "core/env.hpp"

namespace zenip::plugin {

namespace {

void walk_page_folder(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& excluded,
                      std::vector<std::filesystem::path>& pages, FolderTrail& trail) {
  std::vector<std::string> names;
  if (!sorted_entry_names(folder, names)) return;
  for (const auto& name : names) {
    if (name.starts_with('.')) continue;
    std::filesystem::path entry = folder / name;
    if (std::find(excluded.begin(), excluded.end(), entry) != excluded.end()) continue;
    struct stat st {};
    // stat follows links. When it fails, as for a dangling link `a.md`, the entry falls through to
    // the name test and is still added.
    if (os::stat(entry.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      // Tested before the trail is asked, so folders skipped here use up none of the limit.
      if (holds_plugin_manifest(entry) || is_never_walked_name(name)) continue;
      if (!trail.enter(st.st_dev, st.st_ino)) continue;
      walk_page_folder(entry, excluded, pages, trail);
    } else if (is_page_file_name(name)) {
      pages.push_back(std::move(entry));
    }
  }
}

}  // namespace

bool is_never_walked_name(std::string_view name) {
  static constexpr std::array<std::string_view, 5> names = {"dist", "build", "target", "vendor", "node_modules"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// `a.b.md` yields `md` and passes; `notes.` yields an empty extension and fails.
bool is_page_file_name(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  auto extension = name.substr(dot + 1);
  return extension == "md" || extension == "markdown";
}

bool holds_plugin_manifest(const std::filesystem::path& folder) {
  struct stat st {};
  return os::stat((folder / plugin_manifest_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool sorted_entry_names(const std::filesystem::path& folder, std::vector<std::string>& names) {
  DIR* dir = os::opendir(folder.c_str());
  if (!dir) return false;
  while (const dirent* entry = os::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  os::closedir(dir);
  // std::string compares as unsigned bytes, which is the order the book shows.
  std::sort(names.begin(), names.end());
  return true;
}

bool FolderTrail::enter(dev_t device, ino_t inode) {
  cancel::stop_if_cancelled();
  if (entered_.contains({device, inode})) return false;
  // Checked after the lookup, so meeting a known folder again never sets `full_`.
  if (entered_.size() >= walk_folder_limit) {
    full_ = true;
    return false;
  }
  entered_.insert({device, inode});
  return true;
}

void collect_page_files(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& excluded,
                        std::vector<std::filesystem::path>& pages) {
  FolderTrail trail;
  struct stat st {};
  // Entering the start folder keeps a link back to it from walking it twice. Its own name and
  // manifest are not tested.
  if (os::stat(folder.c_str(), &st) == 0) trail.enter(st.st_dev, st.st_ino);
  walk_page_folder(folder, excluded, pages, trail);
}

}  // namespace zenip::plugin
