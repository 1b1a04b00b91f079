/*
 * Takes a file's presence, size, time and, up to 1 MiB, an FNV-1a digest of its bytes, and
 * compares two such records from the cheapest difference to the dearest.
 */
#include "server/file_watcher/file_fingerprint.hpp"

#include "core/fs.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::server::file_watcher {

namespace {
constexpr std::uintmax_t largest_digested = 1 << 20;
}

bool FileFingerprint::same_as(const FileFingerprint& other) const {
  if (exists != other.exists) return false;
  if (!exists) return true;
  if (size != other.size) return false;
  // Two digests decide alone: a file saved again with the same bytes has a new time but counts as
  // unchanged.
  if (digest && other.digest) return *digest == *other.digest;
  return modified == other.modified;
}

FileFingerprint fingerprint_of(const std::filesystem::path& path) {
  FileFingerprint print;
  std::error_code error;
  const auto status = fs::status(path, error);
  if (error || !fs::exists(status)) return print;
  print.exists = true;
  if (!fs::is_regular_file(status)) return print;
  print.size = fs::file_size(path, error);
  print.modified = fs::last_write_time(path, error);
  if (print.size > largest_digested) return print;
  try {
    auto bytes = fs::read_file(path);
    // Size and digest then describe the same bytes, even if the file grew after its size was
    // asked.
    print.size = bytes.size();
    print.digest = text::fnv1a64(bytes);
  } catch (const Error&) {
    return FileFingerprint{};
  }
  return print;
}

}  // namespace zenip::server::file_watcher
