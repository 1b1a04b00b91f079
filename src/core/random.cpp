/*
 * Fills a buffer from getrandom, then spells each byte as two digits; a count of zero makes no
 * system call and gives an empty string.
 */
#include "core/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <vector>

#include "core/error.hpp"

namespace zenip {

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    // One call may give fewer bytes than asked, so each pass requests only the rest.
    ssize_t got = ::getrandom(raw.data() + filled, bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error::from_errno(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes * 2);
  for (unsigned char byte : raw) {
    text += digits[byte >> 4];
    text += digits[byte & 0x0f];
  }
  return text;
}

}  // namespace zenip
