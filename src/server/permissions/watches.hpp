#pragma once
// Permission watches: how many calls now wait for each permission request's
// decision, and since when nobody has. The expiry step withdraws a request nobody
// has waited for during the unwatched delay, so an asker that went away (the agent
// tool ended its hook, the server restarted) does not leave it open for a day.
//
// Its own lock, separate from the state lock: the order is always the watches lock
// first, and nothing takes it while holding the state lock. Not persisted: after a
// restart the table is empty and the server's start time stands in for `since`.
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.hpp"

namespace zenip::server::permissions {

struct PermissionWatch {
  std::uint64_t watchers = 0;
  time::Timestamp since;  // made, or the last wait ended
};

class PermissionWatches;

// One wait's count on a request; dropping it (on every way out of the wait) counts
// one watcher fewer and notes the time.
class WatchRegistration {
 public:
  WatchRegistration() = default;
  WatchRegistration(PermissionWatches* watches, std::string id) : watches_(watches), id_(std::move(id)) {}
  WatchRegistration(WatchRegistration&& other) noexcept;
  WatchRegistration& operator=(WatchRegistration&& other) noexcept;
  WatchRegistration(const WatchRegistration&) = delete;
  WatchRegistration& operator=(const WatchRegistration&) = delete;
  ~WatchRegistration();

  const std::string& id() const { return id_; }

 private:
  void release();
  PermissionWatches* watches_ = nullptr;
  std::string id_;
};

class PermissionWatches {
 public:
  // Holds the watches lock: for the filing step, which registers the wait of the
  // request it files before the state lock lets anyone else see it.
  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

  // Counts one more watcher of `id` (an entry made now keeps `since` at `now`).
  WatchRegistration watch(std::string_view id, time::Timestamp now);
  // The same, with the lock already held through lock().
  WatchRegistration watch_locked(std::string_view id, time::Timestamp now);
  // One watcher fewer (never below zero); `since` becomes `now`. No entry: nothing.
  void release(std::string_view id, time::Timestamp now);

  // A copy of the entry of `id`, if any.
  std::optional<PermissionWatch> find(std::string_view id);
  // Drops the entries whose id `exists` does not accept; called with no lock held.
  template <class Exists>
  void prune(Exists&& exists) {
    std::lock_guard hold(mutex_);
    std::erase_if(table_, [&](const auto& entry) { return !exists(entry.first); });
  }
  std::size_t size();

 private:
  std::mutex mutex_;
  std::map<std::string, PermissionWatch, std::less<>> table_;
};

// ZENIP_PERMISSION_UNWATCHED_MS as whole milliseconds ("+" or "-" then digits, no
// blanks, signed 64-bit), read anew on each call; 20 seconds otherwise. Zero or less
// makes every unwatched request due at once.
std::chrono::milliseconds permission_unwatched_delay();
std::chrono::milliseconds parse_unwatched_delay(std::optional<std::string_view> value);

}  // namespace zenip::server::permissions
