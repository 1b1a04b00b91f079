#pragma once
// The process's mount table as the watcher needs it: each mount's number and the
// folder it is mounted on, read from /proc/self/mountinfo. A file system mounted or
// unmounted over a watched folder changes what the folder's path shows without any
// change the folder's watch reports; comparing two tables names the folders where that
// happened, so the watcher handles those and leaves alone what lies elsewhere.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace zenip::server::file_watcher {

struct MountEntry {
  std::uint64_t id = 0;  // a mount made again at the same folder has a new number
  std::filesystem::path point;
  auto operator<=>(const MountEntry&) const = default;
};

using MountTable = std::set<MountEntry>;

// The entries of a mountinfo text: its first field (the mount's number) and fifth (the
// mount point, with the kernel's octal escapes such as "\040" for a space undone).
// Lines that do not read so are left out.
MountTable parse_mount_table(std::string_view text);

// The process's table; nothing when it cannot be read.
std::optional<MountTable> read_mount_table();

// The folders where something was mounted or unmounted from `before` to `after`, each
// once, sorted.
std::vector<std::filesystem::path> changed_mount_points(const MountTable& before, const MountTable& after);

}  // namespace zenip::server::file_watcher
