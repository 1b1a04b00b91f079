#pragma once
// The store's sessions found by id inside one hold of the state lock, so that a loop
// over threads that each name a session looks each one up instead of searching the
// sessions again. Made from the sessions as they are and dropped with the hold: nothing
// is kept past it, so nothing can go stale when sessions are added or removed.
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/sessions/session.hpp"

namespace zenip::server {

class SessionsById {
 public:
  // Which session of an id stands for it: the first, as a search from the front finds
  // it, or the last, as a search that goes on to the end does.
  enum class Keep { first, last };
  explicit SessionsById(const std::vector<model::Session>& sessions, Keep keep = Keep::first) {
    found_.reserve(sessions.size());
    for (const auto& session : sessions) {
      if (keep == Keep::first) {
        found_.emplace(session.id, &session);
      } else {
        found_.insert_or_assign(session.id, &session);
      }
    }
  }
  const model::Session* find(std::string_view id) const {
    auto found = found_.find(id);
    return found == found_.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<std::string_view, const model::Session*> found_;
};

}  // namespace zenip::server
