/*
 * Turns a socket file into a port and a token, deciding trust before any content is read.
 * read_socket_file opens the file, has check_trusted judge the open descriptor, and only then
 * passes the text to parse_socket_file. untrusted_socket_file applies the same distrust rules to a
 * path without opening it, and returns the reason instead of throwing it.
 */
#include "client/socket_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::client {
namespace {

// The first `count` words of `text` at runs of Unicode white space.
std::vector<std::string> leading_words(std::string_view text, std::size_t count) {
  std::u32string chars = format::decode_chars(text);
  std::vector<std::string> words;
  std::size_t i = 0;
  // May return fewer than `count` words, so callers check the size: "8080" with a count of 2 gives
  // one word.
  while (words.size() < count) {
    while (i < chars.size() && format::is_white_space(chars[i])) ++i;
    // Without this, trailing white space would add an empty word.
    if (i == chars.size()) break;
    std::size_t start = i;
    while (i < chars.size() && !format::is_white_space(chars[i])) ++i;
    words.push_back(format::encode_chars(std::u32string_view(chars).substr(start, i - start)));
  }
  return words;
}

// Decimal digits with an optional leading "+", at most 65535.
bool read_port(std::string_view word, std::uint16_t& port) {
  if (word.starts_with('+')) word.remove_prefix(1);
  if (word.empty()) return false;
  std::uint32_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    // Tested after each digit, so the value never passes 655359 and cannot overflow 32 bits;
    // "65536" fails on its last digit.
    if (value > 65535) return false;
  }
  port = static_cast<std::uint16_t>(value);
  return true;
}

// The link test comes first because a link is not a regular file either and would get the vaguer
// message.
std::optional<Error> distrust(const struct stat& info, const std::filesystem::path& path) {
  if (S_ISLNK(info.st_mode)) return Error(path.string() + " is a symbolic link, which is not trusted");
  if (!S_ISREG(info.st_mode)) return Error(path.string() + " is not a regular file");
  if (info.st_uid != ::geteuid()) return Error(path.string() + " is not owned by this user");
  // Only write bits count: mode 0644 passes, 0620 does not.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Error(path.string() + " can be written by other users");
  return std::nullopt;
}

// Checked on the open file itself, so the file cannot be swapped between check and read.
void check_trusted(int fd, const std::filesystem::path& path) {
  struct stat info {};
  if (os::fstat(fd, &info) != 0) throw Error::from_errno(errno);
  if (auto reason = distrust(info, path)) throw *reason;
}

std::string read_all(int fd) {
  std::string text;
  if (int error_number = fs::read_all(fd, text)) throw Error::from_errno(error_number);
  return text;
}

}  // namespace

SocketAddress parse_socket_file(std::string_view text, const std::filesystem::path& path) {
  if (!text::is_valid_utf8(text)) throw Error("stream did not contain valid UTF-8");
  std::vector<std::string> words = leading_words(text, 2);
  SocketAddress address;
  if (words.size() < 2 || !read_port(words[0], address.port)) throw Error(path.string() + " names no port");
  address.token = std::move(words[1]);
  return address;
}

std::optional<Error> untrusted_socket_file(const std::filesystem::path& path) {
  struct stat info {};
  // lstat looks at the link itself, which stat would follow and so hide from distrust.
  if (os::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return distrust(info, path);
}

SocketAddress read_socket_file(const std::filesystem::path& path) {
  // O_NOFOLLOW makes a link fail with ELOOP; O_NONBLOCK keeps the open from hanging on a FIFO,
  // which distrust then refuses.
  int fd = fs::open_file(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK).release();
  if (fd < 0) {
    if (errno == ELOOP) throw Error(path.string() + " is a symbolic link, which is not trusted");
    throw Error::from_errno(errno);
  }
  // Takes ownership before the calls below, which can throw.
  fs::OwnedFd file(fd);
  check_trusted(fd, path);
  return parse_socket_file(read_all(fd), path);
}

}  // namespace zenip::client
