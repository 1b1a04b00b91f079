#pragma once
// Finding many of the store's threads by id inside one hold of the state lock: the ids
// wanted are gathered first, then one pass over the threads fills them in, so that a
// loop over events or records that each name a thread costs in proportion to the two
// lists, not to their product. Nothing is kept past the hold, so nothing can go stale
// when threads are added, removed or moved.
#include <cstddef>
#include <string_view>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "model/conversations/comment.hpp"
#include "model/events/event.hpp"

namespace zenip::server {

class ThreadsById {
 public:
  // Asks for the thread with that id (the view must outlive the lookups).
  void want(std::string_view id) { found_.emplace(id, nullptr); }
  // Fills in what was asked for: the first thread of each id, as a search from the
  // front finds it; gives how many of the ids asked for are found by now. Asking for
  // more and filling in again keeps what was found. Under the state lock.
  std::size_t find_in(const std::vector<model::Comment>& threads);
  // The thread found for that id; none when it was not asked for or is not there.
  const model::Comment* find(std::string_view id) const;
  bool empty() const { return found_.empty(); }
  // The ids asked for, each once.
  std::size_t size() const { return found_.size(); }

 private:
  // Flat: a wait from an old cursor asks for thousands of ids inside the hold, and a
  // node per id made most of the hold's allocations.
  boost::unordered_flat_map<std::string_view, const model::Comment*, std::hash<std::string_view>> found_;
};

// The conversation an event carries, for the kinds that carry one; none for the others.
const model::Comment* carried_thread(const model::EventPayload& payload);
model::Comment* carried_thread(model::EventPayload& payload);

// A copy of `event` whose carried conversation is left empty, for a reader that puts the
// store's own copy of that conversation in afterwards: the logged one it would replace
// is not copied. An event that carries none is copied whole.
model::Event copy_without_thread(const model::Event& event);

}  // namespace zenip::server
