// Which kinds send their session's batch at once: what an agent waits on (a reply,
// answers, a review's end, an edit's conflict, its own question, a condition met, a
// queue's turn or delay, a watch, a run's end), and no other kind.
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <utility>

#include "model/events/event.hpp"
#include "server/pushes/delivery_loop.hpp"

namespace zenip::server::pushes {
namespace {

// The kinds an urgent push is made of, by their spellings.
std::set<std::string_view> urgent_kinds() {
  std::set<std::string_view> urgent;
  [&]<std::size_t... Index>(std::index_sequence<Index...>) {
    (
        [&] {
          model::EventPayload payload;
          payload.emplace<Index>();
          if (is_urgent_push_kind(payload)) urgent.insert(model::event_kinds[Index]);
        }(),
        ...);
  }
  (std::make_index_sequence<model::event_kind_count>{});
  return urgent;
}

TEST(PushKinds, TheUrgentKindsAreWhatAnAgentWaitsOn) {
  EXPECT_EQ(urgent_kinds(), (std::set<std::string_view>{"comment_replied", "branch_review_submitted",
                                                        "pull_review_done", "review_submitted", "edit_conflict",
                                                        "questions_answered", "asked", "condition_met", "queue_first",
                                                        "queue_overdue", "watch_fired", "progress_ended"}));
}

}  // namespace
}  // namespace zenip::server::pushes
