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
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace zenip::server {

struct VersionedText {
  std::string text;
  std::string version;  // book::text_version of `text`
};

// The file's bytes and their version. Fails "{} is larger than zenip shows" past
// `limit` bytes, "{} is no UTF-8 text", or "reading {}: ..." as any file read.
VersionedText read_versioned_text(const std::filesystem::path& file, std::size_t limit);
// The same with the clock given, for the tests.
VersionedText read_versioned_text(const std::filesystem::path& file, std::size_t limit,
                                  std::chrono::system_clock::time_point now);

// How old a file's change time must be before its version is remembered.
inline constexpr std::chrono::seconds settled_file_age{3};

}  // namespace zenip::server
