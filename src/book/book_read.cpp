/*
 * Turns files into strings through one chain: the entry functions decide whether to stat first, an
 * opener gets a descriptor, the kind and size are checked on that descriptor before its bytes are
 * read, and page text must then pass as UTF-8. A failure comes back as none, without its reason.
 * The OpenedFile filled along the way lets a caller tell an oversized page from an unreadable one.
 */
#include "book/book_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "core/fs.hpp"
#include "core/string_fill.hpp"

namespace zenip::book {

namespace {

// The bytes of an open file, when it is a regular one of at most `limit` bytes. They are
// read straight into the text, asking for one byte more than the file's size: a read
// that stops at that size has met the end, and no further read asks again.
std::int64_t nanoseconds_of(const struct timespec& time) {
  // The cast comes first so that the product is made in 64 bits: 2 s and 5 ns give 2000000005.
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

OpenedFile opened_file_of(const struct stat& st) {
  // The values follow the order of OpenedFile's fields; the last two share a type, so swapping
  // them would still compile.
  return {S_ISREG(st.st_mode),        static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_dev), nanoseconds_of(st.st_mtim), nanoseconds_of(st.st_ctim)};
}

// `opened`, when given, is told what the open file is.
std::optional<std::string> read_open_regular_file(int fd, std::uint64_t limit,
                                                  std::optional<OpenedFile>* opened = nullptr) {
  struct stat st {};
  if (os::fstat(fd, &st) != 0) return std::nullopt;
  // Filled before the checks, so a file refused for its kind or size is still described to the
  // caller.
  if (opened) *opened = opened_file_of(st);
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > limit) return std::nullopt;
  const auto expected = static_cast<std::size_t>(st.st_size);
  bool failed = false;
  bool ended = false;
  std::string out;
  // A file that reports size 0 but has content fills the one extra byte, leaves `ended` false and
  // is read on by the loop below.
  fill_string(out, expected + 1, [&](char* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
      ssize_t n = fs::read_some(fd, data + got, size - got);
      if (n < 0) {
        // Without the flag, the length 0 returned here would pass for an empty file.
        failed = true;
        return std::size_t{0};
      }
      got += static_cast<std::size_t>(n);
      if (n == 0 || got == expected) {
        ended = true;
        break;
      }
    }
    return got;
  });
  // A file of exactly `limit` bytes that grew by one fills the extra byte and is refused here.
  if (failed || out.size() > limit) return std::nullopt;
  // The file grew while it was read: the rest as it comes, up to the limit.
  while (!ended) {
    char buffer[65536];
    ssize_t n = fs::read_some(fd, buffer, sizeof buffer);
    // A negative count is tested first, so the cast never turns an error into a huge size.
    if (n < 0 || out.size() + static_cast<std::size_t>(n) > limit) return std::nullopt;
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

std::optional<std::string> read_file_opened(const std::filesystem::path& path, std::uint64_t limit,
                                            std::optional<OpenedFile>* opened = nullptr) {
  // O_NONBLOCK lets the open of a FIFO without a writer return at once; O_NOCTTY keeps a terminal
  // from becoming the process's controlling one.
  fs::OwnedFd fd = fs::open_file(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (!fd) return std::nullopt;
  return read_open_regular_file(fd.get(), limit, opened);
}

std::optional<std::string> read_file_opened_at(int folder_fd, const char* name, std::uint64_t limit,
                                               std::optional<OpenedFile>* opened) {
  fs::OwnedFd fd(os::openat(folder_fd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return std::nullopt;
  return read_open_regular_file(fd.get(), limit, opened);
}

std::optional<std::string> as_text(std::optional<std::string> bytes) {
  if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t limit) {
  struct stat st {};
  // Looking before the open means a FIFO or device found here is not opened at all, as opening a
  // device can itself have effects.
  if (os::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > limit) return std::nullopt;
  return read_file_opened(path, limit);
}

std::optional<std::string> oversized_page_warning(const std::filesystem::path& path) {
  struct stat st {};
  if (os::stat(path.c_str(), &st) != 0) return std::nullopt;
  return oversized_page_warning(path, {S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size)});
}

std::optional<std::string> oversized_page_warning(const std::filesystem::path& path, const OpenedFile& opened) {
  // The bound matches the reader's: 16777216 bytes are read, 16777217 give the warning.
  if (!opened.regular || opened.size <= page_file_limit) return std::nullopt;
  return path.string() + " is larger than zenip shows (" + std::to_string(page_file_limit) + " bytes)";
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  return as_text(read_regular_file(path, page_file_limit));
}

std::optional<std::string> read_text_file(const std::filesystem::path& path, std::optional<OpenedFile>& opened) {
  struct stat st {};
  if (os::stat(path.c_str(), &st) != 0) return std::nullopt;
  opened = opened_file_of(st);  // until the open file tells
  if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > page_file_limit) return std::nullopt;
  // If the open fails, `opened` keeps the stat's values although no text is returned.
  return as_text(read_file_opened(path, page_file_limit, &opened));
}

std::optional<std::string> read_text_file_seen_regular(const std::filesystem::path& path) {
  return as_text(read_file_opened(path, page_file_limit));
}

std::optional<std::string> read_text_file_seen_regular(const std::filesystem::path& path,
                                                       std::optional<OpenedFile>& opened) {
  return as_text(read_file_opened(path, page_file_limit, &opened));
}

std::optional<std::string> read_text_file_seen_regular_at(int folder_fd, const char* name,
                                                          std::optional<OpenedFile>& opened) {
  return as_text(read_file_opened_at(folder_fd, name, page_file_limit, &opened));
}

}  // namespace zenip::book
