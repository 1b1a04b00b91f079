// The threads that events read from the log carry: found by id in the store as it is
// at the moment of reading, whatever happened to the threads after the events were
// logged (added, removed, moved to another document, two of one id, reordered), with
// or without a bound on the answer. Each case is checked against a plain search from
// the front of the store for every event.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/events/event_comment.hpp"
#include "server/state/events.hpp"
#include "server/state/store.hpp"

namespace zenip::server::testing {
namespace {

model::Comment thread(int n, std::string document = "d1") {
  model::Comment comment;
  comment.id = "c" + std::to_string(n);
  comment.document_id = std::move(document);
  comment.body = "thread " + std::to_string(n);
  for (int r = 0; r < n % 4; ++r) {
    model::Reply reply;
    reply.id = "r" + std::to_string(n * 10 + r);
    reply.body = std::string(static_cast<std::size_t>(40 * (r + 1)), 'x');
    comment.replies.push_back(reply);
  }
  return comment;
}

model::EventPayload payload_about(int k, const model::Comment& logged) {
  switch (k % 6) {
    case 0: return model::CommentAdded{logged};
    case 1: {
      model::Reply reply;  // what the event says beside the thread, which the answer keeps
      reply.id = "r" + std::to_string(k);
      reply.body = "reply of event " + std::to_string(k);
      return model::CommentReplied{logged, reply};
    }
    case 2: return model::CommentUpdated{logged};
    case 3: return model::CommentResolved{logged};
    case 4: return model::CommentDiscarded{logged};
    default: return model::PageEdited{"intro", {}};
  }
}

// 30 threads on two documents and a log of 120 events about them, logged as the log
// keeps them (reduced).
Store logged_store() {
  Store store;
  for (int n = 1; n <= 30; ++n) store.comments.push_back(thread(n, n % 2 ? "d1" : "d2"));
  for (int k = 0; k < 120; ++k) {
    model::Comment logged = store.comments[static_cast<std::size_t>(k * 7 % 30)];
    model::Event event{0, {}, "s1", logged.document_id, payload_about(k, logged)};
    event.seq = static_cast<std::uint64_t>(k + 1);
    store.events.push_back(model::logged_copy(event));
  }
  store.cursor = 120;
  return store;
}

const model::Comment* carried(const model::Event& event) {
  return std::visit(
      [](const auto& p) -> const model::Comment* {
        if constexpr (requires { p.comment; }) {
          return &*p.comment;
        } else {
          return nullptr;
        }
      },
      event.payload);
}

// What the answer must be: each matching event after `since`, its thread replaced by the
// first of the store's threads with the same id when there is one.
std::vector<model::Event> searched(const Store& store, std::uint64_t since, const EventFilter& filter) {
  std::vector<model::Event> events;
  for (const auto& logged : store.events) {
    if (logged.seq <= since || !event_matches(filter, logged)) continue;
    model::Event copy = logged;
    if (const auto* comment = carried(logged)) {
      auto now = std::find_if(store.comments.begin(), store.comments.end(),
                              [&](const model::Comment& c) { return c.id == comment->id; });
      if (now != store.comments.end()) {
        std::visit(
            [&](auto& p) {
              if constexpr (requires { p.comment; }) *p.comment = *now;
            },
            copy.payload);
      }
    }
    events.push_back(std::move(copy));
  }
  return events;
}

TEST(EventsThreads, EachEventCarriesItsThreadAsTheStoreHoldsItAtTheRead) {
  struct Case {
    const char* name;
    std::function<void(Store&)> change;
  };
  const Case cases[] = {
      {"as logged", [](Store&) {}},
      {"threads removed", [](Store& s) {
         std::erase_if(s.comments, [](const model::Comment& c) { return c.id == "c8" || c.id == "c15" || c.id == "c1"; });
       }},
      {"every thread removed", [](Store& s) { s.comments.clear(); }},
      {"a thread moved to another document", [](Store& s) {
         s.comments[7].document_id = "d9";
         s.comments[7].replies.push_back(model::Reply{});
       }},
      {"threads added before the others", [](Store& s) {
         s.comments.insert(s.comments.begin(), thread(100));
         s.comments.insert(s.comments.begin(), thread(101));
       }},
      {"two threads of one id: the first counts", [](Store& s) {
         model::Comment twin = thread(22);
         twin.body = "the earlier twin";
         s.comments.insert(s.comments.begin(), twin);
       }},
      {"threads reordered", [](Store& s) { std::reverse(s.comments.begin(), s.comments.end()); }},
      {"a thread grown long", [](Store& s) {
         for (int r = 0; r < 50; ++r) s.comments[14].replies.push_back(model::Reply{});
       }},
  };
  const EventFilter filters[] = {{}, {{}, std::nullopt, "d1"}, {{"comment_replied", "comment_added"}, {}, {}}};
  for (const auto& c : cases) {
    Store store = logged_store();
    c.change(store);
    for (const auto& filter : filters) {
      for (std::uint64_t since : {0u, 37u, 119u, 120u}) {
        const auto expected = searched(store, since, filter);
        EXPECT_EQ(collect_events_since(store, since, filter), expected) << c.name << ", since " << since;
        // The same read in parts of a small bound, each asked from the last cursor.
        std::vector<model::Event> parts;
        std::uint64_t cursor = since;
        for (int turn = 0; turn < 200; ++turn) {
          EventsPage page = collect_events_page(store, cursor, filter, 600);
          parts.insert(parts.end(), page.events.begin(), page.events.end());
          if (page.complete) break;
          ASSERT_FALSE(page.events.empty()) << c.name;
          cursor = page.events.back().seq;
        }
        EXPECT_EQ(parts, expected) << c.name << ", in parts from " << since;
      }
    }
  }
}

TEST(EventsThreads, APartStopsOnceItsThreadsReachTheBoundButNeverBeforeItsFirstEvent) {
  Store store = logged_store();
  const std::size_t one = estimated_json_size(store.comments[0]);
  EventsPage page = collect_events_page(store, 0, {}, 1);
  EXPECT_EQ(page.events.size(), 1u) << "the first event comes however large";
  EXPECT_FALSE(page.complete);
  page = collect_events_page(store, 0, {}, std::numeric_limits<std::size_t>::max());
  EXPECT_EQ(page.events.size(), 120u);
  EXPECT_TRUE(page.complete);
  // A bound of three threads' worth: the carried threads of each part stay within it.
  const std::size_t bound = 3 * one;
  page = collect_events_page(store, 0, {}, bound);
  std::size_t total = 0;
  for (const auto& event : page.events) {
    if (const auto* comment = carried(event)) total += estimated_json_size(*comment);
  }
  EXPECT_LE(total, bound);
  EXPECT_FALSE(page.complete);
}

}  // namespace
}  // namespace zenip::server::testing
