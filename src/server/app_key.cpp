#include "server/app_key.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <system_error>

#include "core/error.hpp"
#include "core/log.hpp"

namespace zenip::server {

namespace {

std::array<unsigned char, 32> random_key_bytes() {
  std::array<unsigned char, 32> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error("making the app key", Error::from_errno(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace

AppKey new_app_key(const std::optional<std::filesystem::path>& home) {
  static constexpr char digits[] = "0123456789abcdef";
  AppKey key;
  for (unsigned char byte : random_key_bytes()) {
    key.key += digits[byte >> 4];
    key.key += digits[byte & 0x0f];
  }
  std::error_code ignored;
  if (home) key.marker = *home / "app-key-required";
  key.required = key.marker && std::filesystem::exists(*key.marker, ignored);
  return key;
}

std::string hand_out_app_key(const AppKey& key) {
  if (!key.handed_out->exchange(true) && key.marker) {
    // Created or truncated, never followed through a symlink.
    int fd = ::open(key.marker->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      log::warn("zenip::server", "could not write {}: {}", key.marker->string(), Error::from_errno(errno).message());
    } else {
      ::close(fd);
    }
  }
  return key.key;
}

}  // namespace zenip::server
