#pragma once
// The Store: everything the server keeps across restarts, in memory behind the state
// lock (server_state.hpp): sessions, documents, conversation threads, the event log
// with its cursor, and the id counters. Collections keep creation order.
//
// The event log holds the last 5000 numbered events, oldest first; the events that
// carry a conversation are logged with it reduced (model::logged_copy), while the copy
// broadcast at the same time keeps it whole.
//
// The file `state.json` (store_file.hpp) is this record's table written out, and read
// back by the same table from the parsed file: one object of fifteen keys, or an array
// of them by position; every key may be absent. The three layout marks tell the loader
// which upgrades a file still needs; a file that lacks them reads them as false.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/attachment.hpp"
#include "model/comment.hpp"
#include "model/document.hpp"
#include "model/event.hpp"
#include "model/question.hpp"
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

// The comment and reply counters as they stood when the store first gained this key,
// kept from the layout before conversations; the reader only keeps them.
struct OldLinks {
  std::uint64_t comment = 0;
  std::uint64_t reply = 0;
  bool operator==(const OldLinks&) const = default;
};
const record::Struct& describe(record::Tag<OldLinks>);

inline constexpr std::size_t event_log_limit = 5000;

struct Store {
  std::vector<model::Session> sessions;
  std::vector<model::Document> documents;
  std::vector<model::Comment> comments;        // threads, each with its replies
  std::vector<model::Attachment> attachments;  // files attached to messages
  std::vector<model::QuestionsDraft> drafts;   // answers drafted, not yet sent
  std::vector<model::QuestionsSeen> questions_seen;
  std::vector<model::GithubDraft> github_drafts;  // the human's pending GitHub review
  std::deque<model::Event> events;                // the event log, oldest first
  std::uint64_t cursor = 0;                       // seq of the last numbered event
  Counters counters;
  std::optional<time::Timestamp> handed_back_at;
  bool read_tracking = false;  // layout mark: comments carry read marks
  bool conversations = false;  // layout mark: the conversation layout
  bool compact_log = false;    // layout mark: the event log has been compacted
  std::optional<OldLinks> old_links;
  bool operator==(const Store&) const = default;
};
const record::Struct& describe(record::Tag<Store>);

// The store a home without a file starts with: empty, its layout marks all set (it
// needs no upgrade) and the old links at zero.
Store empty_store();

// Appends a numbered event to the log (its conversation reduced) and drops the oldest
// while more than event_log_limit remain. Under the state lock.
void push_event(Store& store, const model::Event& event);

}  // namespace zenip::server
