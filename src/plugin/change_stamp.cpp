/*
 * Walks a folder depth first through open descriptors and keeps the largest modification time in
 * one running maximum; entries that cannot be examined or opened are passed over.
 */
#include "plugin/change_stamp.hpp"

#include "core/env.hpp"
#include "core/fs_ops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace zenip::plugin {
namespace {

// The folder itself is level 0: a/b/c/x still counts, a/b/c/d/x does not.
constexpr int deepest_level = 3;

bool skipped_in_stamp(std::string_view name) {
  return name.starts_with('.') || name == "dist" || name == "target" || name == "node_modules";
}

std::uint64_t millis_of(const struct stat& status) {
  // A negative time would wrap to a huge unsigned number and win every comparison.
  if (status.st_mtim.tv_sec < 0) return 0;
  return std::uint64_t(status.st_mtim.tv_sec) * 1000 + std::uint64_t(status.st_mtim.tv_nsec / 1000000);
}

// Takes ownership of `fd` (a folder opened for reading).
void stamp_level(int fd, int level, std::uint64_t& newest) {
  DIR* dir = os::fdopendir(fd);
  if (!dir) {
    // A failed fdopendir leaves the descriptor open; after a successful one, closedir closes it.
    os::close(fd);
    return;
  }
  while (const dirent* entry = os::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (skipped_in_stamp(name)) continue;  // also "." and ".."
    struct stat status {};
    if (os::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      if (level >= deepest_level) continue;
      // O_NOFOLLOW makes the open fail if the folder was replaced by a link since the fstatat.
      int child = os::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) stamp_level(child, level + 1, newest);
      continue;
    }
    auto millis = millis_of(status);
    if (millis > newest) newest = millis;
  }
  os::closedir(dir);
}

}  // namespace

std::uint64_t change_stamp(const std::filesystem::path& folder) {
  std::uint64_t newest = 0;
  int fd = fs::open_file(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC).release();
  if (fd >= 0) stamp_level(fd, 0, newest);
  return newest;
}

}  // namespace zenip::plugin
