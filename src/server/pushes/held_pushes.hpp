#pragma once
// The pushes held back while their agent waits on a dialog, by (session id, agent
// name), in their order. The server keeps one store for its life, in memory only; the
// notifier releases a list once the agent no longer waits. Its lock is its own, taken
// before the state lock where both are held.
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

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::vector<PushEntry>> held_;
};

}  // namespace zenip::server::pushes
