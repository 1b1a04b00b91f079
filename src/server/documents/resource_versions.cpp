/*
 * Reads a file through one descriptor and gives its text with a version, taken from the shared
 * table when the file's state matches a remembered one and hashed from the text otherwise. The
 * state is taken by fstat before and after the read, and only a regular file whose two states
 * agree and whose change time is old enough uses the table, for finding and for keeping alike. The
 * table's lock is held inside find and keep alone, not while a file is read or hashed, so two
 * readers may hash the same file at the same time.
 */
#include "server/documents/resource_versions.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <mutex>
#include <unordered_map>

#include "book/resources.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::server {

std::optional<std::string> VersionTable::find(const std::string& path, const FileState& state) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(path);
  if (it == entries_.end() || !(it->second.state == state)) return std::nullopt;
  return it->second.version;
}

void VersionTable::keep(const std::string& path, const FileState& state, const std::string& version) {
  std::lock_guard lock(mutex_);
  // The size is tested before the insert, even for a path already held: with 512 entries, the next
  // keep empties the table and leaves one. A lost entry costs only another hash.
  if (entries_.size() >= kept_files) entries_.clear();
  entries_[path] = {state, version};
}

namespace {

namespace stdfs = std::filesystem;

FileState state_of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// With an age of 3 seconds, a change at 10.0 s is settled from 13.0 s on. A change time ahead of
// the clock is not settled.
bool settled(const FileState& state, std::chrono::system_clock::time_point now) {
  const auto changed = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(state.changed.tv_sec) +
                                                                      std::chrono::nanoseconds(state.changed.tv_nsec)));
  return changed + settled_file_age <= now;
}

[[noreturn]] void fail_reading(const stdfs::path& file, int error_number) {
  throw Error("reading " + file.string(), Error::from_errno(error_number));
}

struct stat stat_of(int fd, const stdfs::path& file) {
  struct stat info {};
  if (os::fstat(fd, &info) != 0) fail_reading(file, errno);
  return info;
}

}  // namespace

VersionedText read_versioned_text(VersionTable& versions, const stdfs::path& file, std::size_t limit) {
  return read_versioned_text(versions, file, limit, clock::system_now());
}

VersionedText read_versioned_text(VersionTable& versions, const stdfs::path& file, std::size_t limit,
                                  std::chrono::system_clock::time_point now) {
  fs::OwnedFd fd(fs::open_file(file, O_RDONLY | O_CLOEXEC));
  if (!fd) fail_reading(file, errno);
  const struct stat before = stat_of(fd.get(), file);
  const auto too_large = [&] { return Error(fmt::format("{} is larger than zenip shows", file.string())); };
  if (before.st_size > 0 && static_cast<std::uint64_t>(before.st_size) > limit) throw too_large();
  VersionedText out;
  out.text.reserve(static_cast<std::size_t>(before.st_size) + 1);
  if (int error_number = fs::read_all(fd.get(), out.text)) fail_reading(file, error_number);
  // Tested again on the bytes read, since a file can grow after fstat, or report size 0 and still
  // have content, as files under /proc do.
  if (out.text.size() > limit) throw too_large();
  if (!text::is_valid_utf8(out.text)) throw Error(fmt::format("{} is no UTF-8 text", file.string()));

  const FileState state = state_of(before);
  const bool unchanged = state == state_of(stat_of(fd.get(), file)) &&
                         static_cast<std::uint64_t>(before.st_size) == out.text.size() && S_ISREG(before.st_mode);
  const bool rememberable = unchanged && settled(state, now);
  const std::string key = file.string();
  if (rememberable) {
    if (auto version = versions.find(key, state)) {
      out.version = std::move(*version);
      return out;
    }
  }
  out.version = book::text_version(out.text);
  if (rememberable) versions.keep(key, state, out.version);
  return out;
}

}  // namespace zenip::server
