#pragma once
// A resource file's text with its version (the stamp a stale write is caught by), read
// in one pass. Hashing a large file costs several times reading it, so the version of
// a file is remembered while the file stays exactly as it was hashed.
//
// Why a remembered version is sound: it is used only when the file's device, inode,
// size, modification and change times are those it was hashed with, both before and
// after this read, and only when that change time was already some seconds old at the
// hash. Every write sets the change time to the time of the write (no program can set
// it back), which is then newer than that old change time: so a file written since is
// hashed again, even when a write lands within the file system's timestamp granularity
// or puts the modification time back. A file changed within the last seconds is always
// hashed and never remembered.
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zenip::server {

// What identifies one state of a file's bytes (see above for why it suffices).
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  bool operator==(const FileState& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The versions of settled files, by path; a few hundred resources at most are shown,
// so the table is simply emptied when it grows past that. One per server (its
// Features); its own lock.
class VersionTable {
 public:
  std::optional<std::string> find(const std::string& path, const FileState& state);
  void keep(const std::string& path, const FileState& state, const std::string& version);

 private:
  struct Remembered {
    FileState state;
    std::string version;
  };
  static constexpr std::size_t kept_files = 512;
  std::mutex mutex_;
  std::unordered_map<std::string, Remembered> entries_;
};

struct VersionedText {
  std::string text;
  std::string version;  // book::text_version of `text`
};

// The file's bytes and their version. Fails "{} is larger than zenip shows" past
// `limit` bytes, "{} is no UTF-8 text", or "reading {}: ..." as any file read.
VersionedText read_versioned_text(VersionTable& versions, const std::filesystem::path& file, std::size_t limit);
// The same with the clock given, for the tests.
VersionedText read_versioned_text(VersionTable& versions, const std::filesystem::path& file, std::size_t limit,
                                  std::chrono::system_clock::time_point now);

// How old a file's change time must be before its version is remembered.
inline constexpr std::chrono::seconds settled_file_age{3};

}  // namespace zenip::server
