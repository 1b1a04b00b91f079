#pragma once
// Pushes held back, by (session id, agent name), in their order. The server keeps two
// such stores for its life, in memory only: the pushes whose agent waits on a dialog,
// which the notifier releases once it no longer waits, and the pushes that wait for
// herdr to be usable (herdr_waits.hpp). Each store's lock is its own, taken before the
// state lock where both are held.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "server/pushes/push_entry.hpp"

namespace zenip::server::pushes {

struct HeldPush {
  std::string session_id;
  std::string agent;
  std::vector<PushEntry> entries;
};

class HeldPushes {
 public:
  void append(const std::string& session_id, const std::string& agent, std::vector<PushEntry> entries);
  // Takes out the lists whose (session id, agent) `release` says yes to; `release`
  // runs under this store's lock.
  std::vector<HeldPush> take(const std::function<bool(const std::string&, const std::string&)>& release);
  std::size_t count(const std::string& session_id, const std::string& agent) const;
  // The (session id, agent) pairs that hold entries now.
  std::vector<std::pair<std::string, std::string>> keys() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::vector<PushEntry>> held_;
};

}  // namespace zenip::server::pushes
