// The last moment a document's work was handed to its agent, from the moments the store
// keeps: the session's hand-back, the store's, submitted reviews and the last delivery.
#include <gtest/gtest.h>

#include "model/events/event.hpp"
#include "server/statuses/hand_back.hpp"
#include "server/state/store.hpp"

namespace zenip::server {
namespace {

time::Timestamp at(std::int64_t seconds) { return time::Timestamp::from_unix(seconds); }

// Fills just what the cases vary, the time and the session. An unset session makes a review that
// belongs to none.
model::Event review(std::int64_t seconds, std::optional<std::string> session) {
  model::Event event;
  event.ts = at(seconds);
  event.session_id = std::move(session);
  event.payload = model::ReviewSubmitted{};
  return event;
}

TEST(HandBack, TheLatestPresentMomentCounts) {
  struct Case {
    const char* name;
    std::optional<std::string> document_session;
    std::optional<std::int64_t> session_handed, store_handed, delivered;
    bool auto_send;
    std::vector<model::Event> events;
    std::optional<std::int64_t> expected;
  };
  // The largest moment that applies wins. Without a document session, the 90 and 95 of s1 are
  // ignored and so is its review at 40, which leaves 30 from the store and 35 from the sessionless
  // review, so 35. A delivery at 80 beats the hand-back at 50 only with auto_send on.
  const std::vector<Case> cases = {
      {"nothing known", "s1", {}, {}, {}, true, {}, {}},
      {"the session's hand-back", "s1", 50, 40, {}, true, {}, 50},
      {"the store's is later", "s1", 50, 60, {}, true, {}, 60},
      {"a review of the session", "s1", 50, {}, {}, true, {review(70, "s1")}, 70},
      {"a review of another session", "s1", 50, {}, {}, true, {review(70, "s2")}, 50},
      {"a review of no session", "s1", 50, {}, {}, true, {review(70, std::nullopt)}, 70},
      {"no session: only store and sessionless reviews", std::nullopt, 90, 30, 95, true,
       {review(40, "s1"), review(35, std::nullopt)}, 35},
      {"the last delivery when sending at once", "s1", 50, {}, 80, true, {}, 80},
      {"no delivery when not sending at once", "s1", 50, {}, 80, false, {}, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store store;
    model::Session session;
    session.id = "s1";
    session.auto_send = c.auto_send;
    // A moment missing from the case stays unset here, which differs from a moment at second 0.
    if (c.session_handed) session.handed_back_at = at(*c.session_handed);
    if (c.delivered) {
      session.notifier.emplace();
      session.notifier->delivered_at = at(*c.delivered);
    }
    // Stores a copy, so the session has to be complete by now. It is there even when the document
    // names no session, so in that case its moments are passed over, not absent.
    store.sessions.push_back(session);
    if (c.store_handed) store.handed_back_at = at(*c.store_handed);
    store.events.assign(c.events.begin(), c.events.end());
    model::Document document;
    document.id = "d1";
    document.session_id = c.document_session;
    auto got = last_handed_back_at(store, document);
    EXPECT_EQ(got, c.expected ? std::optional(at(*c.expected)) : std::nullopt);
  }
}

}  // namespace
}  // namespace zenip::server
