#pragma once
// `Updates`: where the app's self-update stands, and What's new after an update.
// The page-visible `UpdateState` has nine fields; pages get it as JSON text with the
// keys in field order (`update_state_to_json`), `zenip` on the channel as a value with
// the keys in alphabetical order (`update_state_to_value`). One lock guards the state
// and the pending update; every reader works on a copy taken under it.
//
// What's new: `load_updates` decides at start from app-version and app-update.json
// in the home folder (and the app-started marker) whether the running version is new;
// `dismiss_whats_new` ends the offer. Failures of these small files are never reported.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace zenip::desktop {

// The update a successful check found: never sent to pages.
struct PendingUpdate {
  std::string version;
  std::optional<std::string> notes;
  std::string download_url;
  std::string signature;
};

struct UpdateState {
  std::string phase = "idle";
  std::string installed;
  std::optional<std::string> version;
  json::value changelog;
  std::optional<std::string> notes;
  std::uint64_t downloaded = 0;
  std::optional<std::uint64_t> total;
  std::optional<std::string> error;
  std::optional<json::value> whats_new;
};

std::string update_state_to_json(const UpdateState& state);
json::value update_state_to_value(const UpdateState& state);

// A copy of `value` whose objects, at every depth, have their keys in byte order.
json::value sorted_keys(const json::value& value);

// Cut at ".", "-" and "+", the first three pieces as numbers (bad pieces count 0),
// fewer pieces smaller: -1, 0 or 1.
int compare_versions(std::string_view a, std::string_view b);

class Updates {
 public:
  Updates(std::optional<std::filesystem::path> home, UpdateState state)
      : home_(std::move(home)), state_(std::move(state)) {}

  const std::optional<std::filesystem::path>& home() const { return home_; }
  UpdateState read() const;
  std::optional<PendingUpdate> pending() const;
  // Changes the state under the lock and gives the copy to push.
  UpdateState change(const std::function<void(UpdateState&, std::optional<PendingUpdate>&)>& edit);

 private:
  std::optional<std::filesystem::path> home_;
  mutable std::mutex lock_;
  UpdateState state_;
  std::optional<PendingUpdate> pending_;
};

// The state at start for the running `version`, deciding What's new from the files in
// `home` and the app's `changelog_text` (a JSON array of releases, newest first).
UpdateState load_updates(std::string_view version, const std::optional<std::filesystem::path>& home,
                         std::string_view changelog_text);

// Before the restart that completes an update: {from, version, changelog} into
// app-update.json. Failures are ignored.
void write_update_record(const Updates& updates);
// Removes app-update.json and clears `whats_new`; gives the copy to push.
UpdateState dismiss_whats_new(Updates& updates);

// The release history the app carries.
std::string_view embedded_changelog();

}  // namespace zenip::desktop
