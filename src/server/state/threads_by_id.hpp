#pragma once
// Finding many of the store's threads by id inside one hold of the state lock: the ids
// wanted are gathered first, then one pass over the threads fills them in, so that a
// loop over events or records that each name a thread costs in proportion to the two
// lists, not to their product. Nothing is kept past the hold, so nothing can go stale
// when threads are added, removed or moved.
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/comment.hpp"
#include "model/event.hpp"

namespace zenip::server {

class ThreadsById {
 public:
  // Asks for the thread with that id (the view must outlive the lookups).
  void want(std::string_view id) { found_.emplace(id, nullptr); }
  // Fills in what was asked for: the first thread of each id, as a search from the
  // front finds it. Under the state lock.
  void find_in(const std::vector<model::Comment>& threads);
  // The thread found for that id; none when it was not asked for or is not there.
  const model::Comment* find(std::string_view id) const;
  bool empty() const { return found_.empty(); }

 private:
  std::unordered_map<std::string_view, const model::Comment*> found_;
};

// The conversation an event carries, for the kinds that carry one; none for the others.
const model::Comment* carried_thread(const model::EventPayload& payload);
model::Comment* carried_thread(model::EventPayload& payload);

}  // namespace zenip::server
