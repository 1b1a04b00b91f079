#pragma once
// Where each conversation stands, as one short status for the human: whose turn it
// is, whether the human's message reached the agent, what the agent does or waits
// for, and since when. Worked out from the state alone (no change, no event, no
// lock of its own: the caller holds the state lock), for `document.get` and for the
// notifier's check-in pass, and only while the flag `wait_conditions` is on.
//
//   StatusSettings settings = read_status_settings();             // once per pass, no lock
//   auto statuses = document_thread_statuses(store, document, settings, now);  // under the lock
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "model/conversations/comment.hpp"
#include "model/conversations/conversation_status.hpp"
#include "model/documents/document.hpp"
#include "model/sessions/session.hpp"
#include "server/state/sessions_by_id.hpp"
#include "server/statuses/hand_back.hpp"
#include "server/statuses/unread_dot.hpp"

namespace zenip::server {

struct Store;

// What a pass reads once, outside the lock: the wait minute, the check-in settings
// and how unread news shows.
struct StatusSettings {
  std::int64_t minute_ms = 60'000;
  std::array<std::uint64_t, 3> check_in_minutes{3, 10, 30};
  bool check_ins = true;
  UnreadMode unread = UnreadMode::always;
  bool operator==(const StatusSettings&) const = default;
};
StatusSettings read_status_settings();

// "5 15 60" or "5, 15, 60": exactly three whole numbers, else 3 10 30.
std::array<std::uint64_t, 3> parse_check_in_minutes(const std::optional<std::string>& text);

// What every thread of one document is judged against.
struct StatusContext {
  StatusSettings settings;
  const model::Session* session = nullptr;  // the document's session
  std::optional<time::Timestamp> hand_back;  // the latest hand-back time of the document
  std::int64_t local_offset = 0;             // seconds east of UTC, for clock times in lines
  time::Timestamp now;
  // Per thread: the checks sent since its newest message, and its unread news.
  std::vector<model::Asked> asks;
  bool unread = false;
  // The first moment after `now` at which the time alone would change the status being
  // worked out (a wait minute passing, a deadline), noted by the rules as they read the
  // clock; none when time alone never changes it.
  mutable std::optional<time::Timestamp> changes_at;
};

// The context of the document's threads, its hand-back read from `hand_backs` and its
// session from `sessions` (both made from the same store). Under the state lock.
StatusContext document_status_context(const model::Document& document,
                                      const StatusSettings& settings, time::Timestamp now,
                                      const HandBacks& hand_backs, const SessionsById& sessions);
// The sessions a document's statuses read, by id: the last session of each id stands for
// it. Made from the same store, under the same hold.
SessionsById status_sessions(const Store& store);
// The context's per-thread part set for this thread; false when the thread shows no
// status at all (only on archived pages).
bool prepare_thread_context(StatusContext& context, const model::Comment& thread);

// The status of one thread, or none (pending, resolved, nothing to say).
std::optional<model::ConversationStatus> conversation_status(const StatusContext& context,
                                                             const model::Comment& thread);

// The statuses of the document's threads (not those only on archived pages), keyed by
// thread id. Under the state lock.
std::map<std::string, model::ConversationStatus> document_thread_statuses(const Store& store,
                                                                          const model::Document& document,
                                                                          const StatusSettings& settings,
                                                                          time::Timestamp now);
// The same for the document's threads found already (a pass over many documents sorts
// the store's threads by document once, and gathers the hand-backs and the sessions once).
std::map<std::string, model::ConversationStatus> document_thread_statuses(
    const model::Document& document, const std::vector<const model::Comment*>& threads,
    const StatusSettings& settings, time::Timestamp now, const HandBacks& hand_backs, const SessionsById& sessions);

// The store's threads by document id, in store order.
std::map<std::string, std::vector<const model::Comment*>> threads_by_document(const Store& store);

// The checks of a thread made strictly after `after`, in stored order.
std::vector<model::Asked> asks_since(const std::vector<model::Asked>& asked, time::Timestamp after);

// The newest `created_at` among the thread's messages.
time::Timestamp thread_latest_time(const model::Comment& thread);

}  // namespace zenip::server
