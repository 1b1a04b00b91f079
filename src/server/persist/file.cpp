#include "server/persist/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/error.hpp"
#include "settings/home.hpp"

namespace zenip::server::persist {

namespace {

constexpr mode_t owner_only = 0600;

[[noreturn]] void fail_with(const std::string& context, int error_number) {
  throw Error(context, Error::from_errno(error_number));
}

// Writes the whole file and flushes it to disk; the error number, or 0.
int write_flushed(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, owner_only);
  if (fd < 0) return errno;
  int error_number = 0;
  // A file left from an older version may carry wider rights; the bytes follow only
  // once it is private.
  if (::fchmod(fd, owner_only) != 0) error_number = errno;
  std::size_t written = 0;
  while (error_number == 0 && written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_number = errno;
    } else {
      written += static_cast<std::size_t>(n);
    }
  }
  if (error_number == 0 && ::fsync(fd) != 0) error_number = errno;
  if (::close(fd) != 0 && error_number == 0) error_number = errno;
  return error_number;
}

// The rename itself reaches the disk only with its folder. A folder that cannot be
// opened or flushed (some file systems refuse) leaves the rename as the system keeps it.
void flush_folder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void replace_through(const std::filesystem::path& temporary, const std::filesystem::path& target,
                     std::string_view bytes, const std::string& write_context, const std::string& rename_context) {
  if (int error_number = write_flushed(temporary, bytes)) fail_with(write_context, error_number);
  if (::rename(temporary.c_str(), target.c_str()) != 0) fail_with(rename_context, errno);
  flush_folder(target);
}

}  // namespace

std::filesystem::path store_path() { return settings::home_folder() / store_file_name; }

std::filesystem::path temporary_path(const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary.replace_extension("json.tmp");
  return temporary;
}

std::filesystem::path backup_path(const std::filesystem::path& store, std::string_view suffix) {
  std::filesystem::path backup = store;
  backup += suffix;
  return backup;
}

void write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  std::filesystem::path temporary = temporary_path(target);
  replace_through(temporary, target, bytes, "writing " + temporary.string(), "replacing " + target.string());
}

void write_backup(const std::filesystem::path& backup, std::string_view bytes) {
  std::filesystem::path temporary = backup;
  temporary += ".tmp";
  std::string context = "writing " + backup.string();
  replace_through(temporary, backup, bytes, context, context);
}

}  // namespace zenip::server::persist
