#pragma once
// The desktop app's key: the secret the app presents to reach the methods only the
// human may call. `required` says whether the app must present it, which the marker
// file "app-key-required" in the home folder decides at start. The first key handed
// out by a server creates the marker, so every later start requires the key.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zenip::server {

struct AppKey {
  std::string key;  // 32 random bytes as 64 lower-case hexadecimal digits
  bool required = false;
  std::optional<std::filesystem::path> marker;  // "app-key-required" in the home folder
  // Set by the first hand-out of this process (shared by copies of the key).
  std::shared_ptr<std::atomic<bool>> handed_out = std::make_shared<std::atomic<bool>>(false);
};

// A fresh key from the system's random source; `required` when the marker file exists
// in `home` (never without a home folder).
AppKey new_app_key(const std::optional<std::filesystem::path>& home);

// Whether the methods only the human may call ask for the key now: from a start with
// the marker, and from the first hand-out on. What the HTTP API enforces and what
// `status` and the pages' hello report both come from here, so they never disagree.
bool app_key_needed(const AppKey& key);

// The key for the desktop app. The first hand-out writes the marker (a failure is
// logged as "could not write <path>: <why>" and the key is handed out all the same).
std::string hand_out_app_key(const AppKey& key);

}  // namespace zenip::server
