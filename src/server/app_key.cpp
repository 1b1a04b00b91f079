#include "server/app_key.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <system_error>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/log.hpp"
#include "server/socket/socket_file.hpp"

namespace zenip::server {

AppKey new_app_key(const std::optional<std::filesystem::path>& home) {
  AppKey key;
  // 32 bytes of the system's random source in hexadecimal, as the socket's token.
  key.key = with_context("making the app key", [] { return socket::random_token(); });
  std::error_code ignored;
  if (home) key.marker = *home / "app-key-required";
  key.required = key.marker && std::filesystem::exists(*key.marker, ignored);
  return key;
}

bool app_key_needed(const AppKey& key) { return key.required || key.handed_out->load(); }

std::string hand_out_app_key(const AppKey& key) {
  if (!key.handed_out->exchange(true) && key.marker) {
    // Created or truncated, never followed through a symlink.
    fs::OwnedFd fd(::open(key.marker->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) log::warn("zenip::server", "could not write {}: {}", key.marker->string(), Error::from_errno(errno).message());
  }
  return key.key;
}

}  // namespace zenip::server
