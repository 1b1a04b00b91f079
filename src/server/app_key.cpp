#include "server/app_key.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <system_error>

#include "core/error.hpp"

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
  key.required = home && std::filesystem::exists(*home / "app-key-required", ignored);
  return key;
}

}  // namespace zenip::server
