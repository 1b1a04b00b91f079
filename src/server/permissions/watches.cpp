/*
 * Counts the waits on each permission request in one table under one mutex, and reads the delay
 * after which an unwatched request is due. A watch raises the count and hands back a
 * WatchRegistration, whose destructor or reassignment lowers it again through a plain pointer, so
 * the table must outlive its registrations. An entry stays at zero watchers until prune drops it.
 */
#include "server/permissions/watches.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>

#include "core/env_setting.hpp"
#include "core/text.hpp"
#include "server/state/clock.hpp"

namespace zenip::server::permissions {

WatchRegistration::WatchRegistration(WatchRegistration&& other) noexcept
    : watches_(other.watches_), id_(std::move(other.id_)) {
  // Leaves the source empty, so its destructor does not lower the count a second time.
  other.watches_ = nullptr;
}

WatchRegistration& WatchRegistration::operator=(WatchRegistration&& other) noexcept {
  if (this != &other) {
    // Gives up the old count while `id_` still names its request; assigning an empty registration
    // thus ends a watch early.
    release();
    watches_ = other.watches_;
    id_ = std::move(other.id_);
    other.watches_ = nullptr;
  }
  return *this;
}

WatchRegistration::~WatchRegistration() { release(); }

// Takes the table's mutex, so a counting registration must not be dropped by a thread holding
// PermissionWatches::lock().
void WatchRegistration::release() {
  if (watches_ == nullptr) return;
  watches_->release(id_, server_now());
  watches_ = nullptr;
}

WatchRegistration PermissionWatches::watch(std::string_view id, time::Timestamp now) {
  std::lock_guard hold(mutex_);
  return watch_locked(id, now);
}

WatchRegistration PermissionWatches::watch_locked(std::string_view id, time::Timestamp now) {
  auto found = table_.find(id);
  if (found == table_.end()) found = table_.emplace(std::string(id), PermissionWatch{0, now}).first;
  ++found->second.watchers;
  return WatchRegistration(this, std::string(id));
}

void PermissionWatches::release(std::string_view id, time::Timestamp now) {
  std::lock_guard hold(mutex_);
  auto found = table_.find(id);
  if (found == table_.end()) return;
  if (found->second.watchers > 0) --found->second.watchers;
  found->second.since = now;
}

std::optional<PermissionWatch> PermissionWatches::find(std::string_view id) {
  std::lock_guard hold(mutex_);
  auto found = table_.find(id);
  if (found == table_.end()) return std::nullopt;
  return found->second;
}

std::size_t PermissionWatches::size() {
  std::lock_guard hold(mutex_);
  return table_.size();
}

namespace {
constexpr std::chrono::milliseconds default_unwatched_delay{20'000};
}

std::chrono::milliseconds parse_unwatched_delay(std::optional<std::string_view> value) {
  const auto number = value ? parse_setting_number(*value) : std::nullopt;
  // The lowest 64-bit value is refused like text that is no number; other negative values pass, so
  // `-5` gives -5 ms.
  if (!number || *number == std::numeric_limits<std::int64_t>::min()) return default_unwatched_delay;
  return std::chrono::milliseconds(*number);
}

std::chrono::milliseconds permission_unwatched_delay() {
  return parse_unwatched_delay(env_text("ZENIP_PERMISSION_UNWATCHED_MS"));
}

}  // namespace zenip::server::permissions
