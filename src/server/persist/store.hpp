#pragma once
// The Store: everything the server keeps across restarts, the record state.json and
// its journal hold: sessions, documents, conversation threads, the event log with its
// cursor, and the id counters. Collections keep creation order. The state core keeps
// it in memory behind the state lock (server/state/store.hpp); this layer, which
// writes it and reads it back, owns its shape, so that it needs nothing of the core.
//
// The event log holds the last 5000 numbered events, oldest first; the events that
// carry a conversation are logged with it reduced (model::logged_copy), while the copy
// broadcast at the same time keeps it whole.
//
// The file `state.json` is written from this record and read back into
// it. A default-built Store is the empty store a fresh server starts with: all three
// layout marks set and `old_links` at zero.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/attachment.hpp"
#include "model/conversations/comment.hpp"
#include "model/documents/document.hpp"
#include "model/events/event.hpp"
#include "model/questions/question.hpp"
#include "model/sessions/session.hpp"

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

// The comment and reply counters as they stood when the store first gained this key.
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
  std::vector<model::Comment> comments;  // threads, each with its replies
  std::vector<model::Attachment> attachments;
  std::vector<model::QuestionsDraft> drafts;
  std::vector<model::QuestionsSeen> questions_seen;
  std::vector<model::GithubDraft> github_drafts;
  std::deque<model::Event> events;  // the event log, oldest first
  std::uint64_t cursor = 0;         // seq of the last numbered event
  Counters counters;
  std::optional<time::Timestamp> handed_back_at;
  // Layout marks: a file lacking one predates that change and is brought up to date
  // when it is loaded.
  bool read_tracking = true;  // comments carry read marks
  bool conversations = true;  // threads keep their places as numbered references
  bool compact_log = true;    // the event log holds no transient events
  std::optional<OldLinks> old_links = OldLinks{};
  bool operator==(const Store&) const = default;
};
// The file's table: keys in the file's order, each read back, when absent, as a file
// that predates it means it.
const record::Struct& describe(record::Tag<Store>);

// Drops the oldest events of the log while more than event_log_limit remain.
void trim_event_log(Store& store);

}  // namespace zenip::server
