#include "core/fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.hpp"

namespace zenip::fs {
namespace {

[[noreturn]] void fail(std::string_view verb, const std::filesystem::path& path, int error_number) {
  throw Error(std::string(verb) + path.string(), Error::from_errno(error_number));
}

// Reads all of `fd`; gives errno on failure, 0 on success.
int read_all(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    out.append(buffer, static_cast<size_t>(n));
  }
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

std::optional<std::string> read_optional(const std::filesystem::path& path, bool missing_ok) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (missing_ok && errno == ENOENT) return std::nullopt;
    fail("reading ", path, errno);
  }
  std::string bytes;
  int error_number = read_all(fd, bytes);
  ::close(fd);
  if (error_number != 0) fail("reading ", path, error_number);
  return bytes;
}

}  // namespace

std::string read_file(const std::filesystem::path& path) { return *read_optional(path, false); }

std::optional<std::string> read_file_if_exists(const std::filesystem::path& path) {
  return read_optional(path, true);
}

void write_file_atomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  // A hidden sibling with the process id: folder listings and watchers skip it, and two
  // processes writing the same file never share one.
  std::filesystem::path temporary =
      path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()) + ".tmp");
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) fail("writing ", path, errno);
  int error_number = write_all(fd, bytes);
  if (error_number == 0 && ::fchmod(fd, mode) != 0) error_number = errno;
  if (error_number == 0 && ::fsync(fd) != 0) error_number = errno;
  if (::close(fd) != 0 && error_number == 0) error_number = errno;
  if (error_number == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error_number = errno;
  if (error_number != 0) {
    ::unlink(temporary.c_str());
    fail("writing ", path, error_number);
  }
}

bool create_new_file(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    fail("creating ", path, errno);
  }
  int error_number = write_all(fd, bytes);
  if (::close(fd) != 0 && error_number == 0) error_number = errno;
  if (error_number != 0) {
    ::unlink(path.c_str());
    fail("creating ", path, error_number);
  }
  return true;
}

void create_dirs(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) fail("creating ", path, ec.value());
}

void remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("removing ", path, errno);
}

void change_dir(const std::filesystem::path& path) {
  if (::chdir(path.c_str()) != 0) fail("changing into ", path, errno);
}

}  // namespace zenip::fs
