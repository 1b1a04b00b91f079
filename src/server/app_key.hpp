#pragma once
// The desktop app's key: the secret the app presents to reach the methods only the
// human may call. `required` says whether the app must present it, which the marker
// file "app-key-required" in the home folder decides at start.
#include <filesystem>
#include <optional>
#include <string>

namespace zenip::server {

struct AppKey {
  std::string key;  // 32 random bytes as 64 lower-case hexadecimal digits
  bool required = false;
};

// A fresh key from the system's random source; `required` when the marker file exists
// in `home` (never without a home folder).
AppKey new_app_key(const std::optional<std::filesystem::path>& home);

}  // namespace zenip::server
