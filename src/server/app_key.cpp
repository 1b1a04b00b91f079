#include "server/app_key.hpp"

#include <cstddef>
#include <system_error>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "server/socket/socket_file.hpp"
#include "settings/home_files.hpp"

namespace zenip::server {

AppKey new_app_key(const std::optional<std::filesystem::path>& home) {
  AppKey key;
  // 32 bytes of the system's random source in hexadecimal, as the socket's token.
  key.key = with_context("making the app key", [] { return socket::random_token(); });
  std::error_code ignored;
  if (home) key.marker = *home / settings::home_files::app_key_required;
  key.required = key.marker && fs::exists(*key.marker, ignored);
  return key;
}

bool app_key_needed(const AppKey& key) { return key.required || key.handed_out->load(); }

std::string hand_out_app_key(const AppKey& key) {
  if (!key.handed_out->exchange(true) && key.marker) {
    // Put in place whole, never followed through a symlink.
    auto failure = fs::replace_file(*key.marker, "", {.mode = 0600, .flush = false});
    if (failure)
      log::warn("zenip::server", "could not write {}: {}", key.marker->string(),
                Error::from_errno(failure->error_number).message());
  }
  return key.key;
}

}  // namespace zenip::server
