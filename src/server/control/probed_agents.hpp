#pragma once
// The agents whose background probe `agent.controls` has started in this server run,
// by (session id, agent name): each is probed that way at most once. Its own lock,
// held only for the test and insert; never emptied.
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace zenip::server::control {

class ProbedAgents {
 public:
  // True when the pair was not in the set yet; it is in it afterwards.
  bool add(std::string_view session_id, std::string_view name) {
    std::lock_guard hold(lock_);
    return pairs_.emplace(std::string(session_id), std::string(name)).second;
  }

 private:
  std::mutex lock_;
  std::set<std::pair<std::string, std::string>> pairs_;
};

}  // namespace zenip::server::control
