/*
 * Moves files and folders into the user's trash and back out, using two sibling folders: `files`
 * for the entries and `info` for a small record of each one's origin and deletion time. A move
 * picks a free name, writes the record and then moves the entry; a restore moves the entry back
 * and then deletes the record. A table guarded by a mutex remembers at which number the next
 * search for a free name starts.
 */
#include "core/trash.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/move_path.hpp"
#include "core/text.hpp"

namespace zenip::fs {
namespace {

std::filesystem::path trash_root() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, like an unset one.
  if (data_home != nullptr && data_home[0] == '/') return std::filesystem::path(data_home) / "Trash";
  return home_path::home_folder_or_fail() / ".local" / "share" / "Trash";
}

void make_private_dirs(const std::filesystem::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw Error::from_errno(error.value());
  os::chmod(folder.c_str(), 0700);
}

bool entry_exists(const std::filesystem::path& path) {
  struct stat status {};
  // lstat does not follow links, so a dangling link still counts as a taken name.
  return env().lstat(path.c_str(), &status) == 0;
}

std::string local_deletion_date() {
  const std::time_t now = std::chrono::system_clock::to_time_t(clock::system_now());
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

struct NameParts {
  std::string stem;
  std::optional<std::string> extension;  // none for a folder
};

NameParts name_parts(const std::filesystem::path& path, bool folder) {
  const std::string name = path.filename().string();
  if (folder) return {name.empty() || !text::is_valid_utf8(name) ? "folder" : name, std::nullopt};
  const auto dot = name.rfind('.');
  // Splits at the last dot: "a.tar.gz" gives "a.tar" and "gz". A leading dot does not count, so
  // ".notes" keeps its whole name and gets the extension md.
  std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
  std::string extension = (dot == std::string::npos || dot == 0) ? "md" : name.substr(dot + 1);
  if (stem.empty() || stem == ".." || !text::is_valid_utf8(stem)) stem = "page";
  if (!text::is_valid_utf8(extension)) extension = "md";
  return {stem, extension};
}

std::string candidate(const NameParts& parts, int n) {
  std::string name = parts.stem;
  if (n > 1) name += " " + std::to_string(n);
  if (parts.extension) name += "." + *parts.extension;
  return name;
}

}  // namespace

// The number is a starting point, not a promise; move_to_trash still looks at the disk.
int TrashNames::first(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto found = next_.find(key);
  return found == next_.end() ? 1 : found->second;
}

void TrashNames::taken(const std::string& key, int n) {
  std::lock_guard lock(mutex_);
  next_[key] = n + 1;
}

std::filesystem::path trash_folder() {
  const auto root = trash_root();
  make_private_dirs(root / "files");
  make_private_dirs(root / "info");
  return root;
}

std::string trash_path_text(const std::filesystem::path& path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 after the shift. A space
  // becomes %20.
  for (unsigned char c : path.string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      text += static_cast<char>(c);
    } else {
      text += '%';
      text += digits[c >> 4];
      text += digits[c & 15];
    }
  }
  return text;
}

std::filesystem::path trash_info_of(const std::filesystem::path& trashed) {
  return trashed.parent_path().parent_path() / "info" / (trashed.filename().string() + ".trashinfo");
}

std::filesystem::path move_to_trash(TrashNames& names, const std::filesystem::path& path) {
  const auto root = trash_folder();
  std::error_code error;
  // The link itself is looked at, so a link to a folder is named like a file.
  const bool folder = fs::is_directory(fs::symlink_status(path, error));
  const NameParts parts = name_parts(path, folder);
  const auto absolute = fs::absolute(path).lexically_normal();
  const std::string info =
      "[Trash Info]\nPath=" + trash_path_text(absolute) + "\nDeletionDate=" + local_deletion_date() + "\n";
  const std::string key = (root / "files" / candidate(parts, 1)).string();
  for (int n = names.first(key);; ++n) {
    const std::string name = candidate(parts, n);
    const auto target = root / "files" / name;
    if (entry_exists(target)) continue;
    const auto info_file = root / "info" / (name + ".trashinfo");
    // The record comes before the move and claims the name; on a false result the next number is
    // tried.
    if (!create_new_file(info_file, info, 0600)) continue;
    try {
      move_path(path, target);
    } catch (...) {
      // If the entry did not arrive, its record would describe nothing and is removed; if
      // something is at the target, the record stays with it.
      if (!entry_exists(target)) env().unlink(info_file.c_str());
      throw;
    }
    names.taken(key, n);
    return target;
  }
}

void restore_from_trash(const std::filesystem::path& trashed, const std::filesystem::path& to) {
  move_path(trashed, to);
  // Reached only when the move did not throw; a failed move leaves the record in place.
  env().unlink(trash_info_of(trashed).c_str());
}

}  // namespace zenip::fs
