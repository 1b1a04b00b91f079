#pragma once
// The app's self-updater: the signed manifest at the update endpoint (HTTPS only),
// the download with progress, and the minisign (Ed25519) check of what was
// downloaded against the public key the app carries. No installer format is known on
// Linux (Debian's packages update the app), so installing fails with "invalid updater
// binary format" after the signature has been checked.
//
//   auto found = check_for_update(app_updater_config());  // error, no update, or one
//   auto bytes = download_update(config, *found->update, on_chunk);
//   if (auto bad = verify_minisign(*bytes, update.signature, config.pubkey)) fail(*bad);
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "desktop/update_state.hpp"

namespace zenip::desktop {

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;   // base64 of a minisign public-key file
  std::string version;  // the running app's
  std::optional<std::string> ca_file;  // the certificates to trust instead of the system's (tests)
  std::chrono::seconds timeout{60};    // each request, whole
  std::uint64_t max_download = 512ull << 20;
};

// The app's own endpoint, key and version.
UpdaterConfig app_updater_config();

struct FoundUpdate {
  PendingUpdate update;
  json::value manifest;
};
// An error text, no update (none), or the update the manifest offers.
std::expected<std::optional<FoundUpdate>, std::string> check_for_update(const UpdaterConfig& config);

// Downloads the update's installer; `on_chunk` hears each chunk's length and the total
// when the server gave one.
using ChunkFn = std::function<void(std::uint64_t length, std::optional<std::uint64_t> total)>;
std::expected<std::string, std::string> download_update(const UpdaterConfig& config, const PendingUpdate& update,
                                                        const ChunkFn& on_chunk);

// Why `data` does not carry a good signature (`signature`: base64 of the signature
// file) by the key `pubkey`, or none when it does.
std::optional<std::string> verify_minisign(std::string_view data, std::string_view signature,
                                           std::string_view pubkey);

// Installing a verified download: no installer format is known here.
std::string install_update(std::string_view installer);

// Semantic-version order (pre-releases below their release): -1, 0, 1; none when
// either is no semantic version.
std::optional<int> compare_semver(std::string_view a, std::string_view b);

}  // namespace zenip::desktop
