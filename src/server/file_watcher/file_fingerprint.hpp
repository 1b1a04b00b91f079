#pragma once
// What the watcher remembers of a file to tell whether it really changed: whether it is
// there, and its bytes (a digest for files up to 1 MiB; larger ones by size and
// modification time). Rebuilding the watch set compares fingerprints, so only a file
// whose bytes or presence changed reloads its documents.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace zenip::server::file_watcher {

struct FileFingerprint {
  bool exists = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};
  std::optional<std::uint64_t> digest;  // the bytes' digest, for files small enough to read

  // Equal when both are missing, or both are there with the same bytes.
  bool same_as(const FileFingerprint& other) const;
};

// Never fails: a file that cannot be read counts as missing.
FileFingerprint fingerprint_of(const std::filesystem::path& path);

}  // namespace zenip::server::file_watcher
