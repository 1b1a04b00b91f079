#pragma once
// The Store: everything the server keeps across restarts, in memory behind the state
// lock (server_state.hpp): sessions, documents, conversation threads, the event log
// with its cursor, and the id counters. Collections keep creation order.
//
// The event log holds the last 5000 numbered events, oldest first; the events that
// carry a conversation are logged with it reduced (model::logged_copy), while the copy
// broadcast at the same time keeps it whole.
//
// The file `state.json` (store_file.hpp) is written from this record and read back into
// it; further collections join the record and its file table together.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/record.hpp"
#include "model/comment.hpp"
#include "model/document.hpp"
#include "model/event.hpp"
#include "model/session.hpp"

namespace zenip::server {

// The number of the last id handed out per kind (0 before the first): "s", "d", "c",
// "r", "a", "p", "w" followed by the number.
struct Counters {
  std::uint64_t session = 0;
  std::uint64_t document = 0;
  std::uint64_t comment = 0;
  std::uint64_t reply = 0;
  std::uint64_t attachment = 0;
  std::uint64_t permission = 0;
  std::uint64_t watch = 0;
  bool operator==(const Counters&) const = default;
};
const record::Struct& describe(record::Tag<Counters>);

inline constexpr std::size_t event_log_limit = 5000;

struct Store {
  std::vector<model::Session> sessions;
  std::vector<model::Document> documents;
  std::vector<model::Comment> comments;  // threads, each with its replies
  std::deque<model::Event> events;       // the event log, oldest first
  std::uint64_t cursor = 0;              // seq of the last numbered event
  Counters counters;
  bool operator==(const Store&) const = default;
};

// Appends a numbered event to the log (its conversation reduced) and drops the oldest
// while more than event_log_limit remain. Under the state lock.
void push_event(Store& store, const model::Event& event);

}  // namespace zenip::server
