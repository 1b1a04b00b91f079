/*
 * A map of entry lists behind one mutex, which each method holds for its whole run, so a list is
 * taken out whole or not at all.
 */
#include "server/pushes/held_pushes.hpp"

namespace zenip::server::pushes {

void HeldPushes::append(const std::string& session_id, const std::string& agent, std::vector<PushEntry> entries) {
  std::lock_guard lock(mutex_);
  auto& list = held_[{session_id, agent}];
  for (auto& entry : entries) list.push_back(std::move(entry));
}

// `release` must not call back into this store, since the mutex is not recursive. The result
// follows the map's order, by session id and then agent, not the order of arrival.
std::vector<HeldPush> HeldPushes::take(const std::function<bool(const std::string&, const std::string&)>& release) {
  std::vector<HeldPush> taken;
  std::lock_guard lock(mutex_);
  for (auto it = held_.begin(); it != held_.end();) {
    if (release(it->first.first, it->first.second)) {
      taken.push_back({it->first.first, it->first.second, std::move(it->second)});
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  return taken;
}

// Looks up with `find`, so that asking about an unknown agent adds no empty list.
std::size_t HeldPushes::count(const std::string& session_id, const std::string& agent) const {
  std::lock_guard lock(mutex_);
  auto it = held_.find({session_id, agent});
  return it == held_.end() ? 0 : it->second.size();
}

std::vector<std::pair<std::string, std::string>> HeldPushes::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [key, entries] : held_) pairs.push_back(key);
  return pairs;
}

}  // namespace zenip::server::pushes
