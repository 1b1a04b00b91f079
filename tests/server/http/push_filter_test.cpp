// Which events reach an attached agent's pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "server/pushes/recipients.hpp"
#include "server/sessions/push_filter.hpp"

namespace zenip::server {
namespace {

model::Event event_of(model::EventPayload payload) {
  model::Event event;
  event.payload = std::move(payload);
  return event;
}

model::Notifier wanting(std::vector<std::string> kinds) {
  model::Notifier notifier;
  notifier.kinds = std::move(kinds);
  return notifier;
}

TEST(PushFilter, DefaultSetWhenTheAgentNamesNone) {
  // The kinds the list marks `pushed`, read from the list itself.
  std::vector<std::string_view> pushed;
#define ZENIP_EVENT_KIND(number, payload, spelling, lasting, push) \
  if (std::string_view(#push) == "pushed") pushed.push_back(spelling);
#include "model/events/event_kinds.inc"
#undef ZENIP_EVENT_KIND
  ASSERT_FALSE(pushed.empty());
  for (std::size_t i = 0; i < model::event_kind_count; ++i) {
    bool expected = std::find(pushed.begin(), pushed.end(), model::event_kinds[i]) != pushed.end();
    EXPECT_EQ(pushed_by_default(i), expected) << model::event_kinds[i];
  }
  model::Notifier none;
  EXPECT_TRUE(push_kind_passes(none, event_of(model::PageCreated{})));
  EXPECT_FALSE(push_kind_passes(none, event_of(model::AgentStatus{})));
  EXPECT_FALSE(push_kind_passes(none, event_of(model::ProgressUpdated{})));
}

TEST(PushFilter, NamedKindsByExactNameAndEditConflictsAlways) {
  auto notifier = wanting({"comment_replied", "Page_Created", "no_such_kind"});
  EXPECT_TRUE(push_kind_passes(notifier, event_of(model::EditConflict{})));
  EXPECT_FALSE(push_kind_passes(notifier, event_of(model::PageCreated{})));
  EXPECT_FALSE(push_kind_passes(notifier, event_of(model::SessionClosed{})));
}

// The delivery's own filter of an agent's share: an entry with a ready line of its own
// passes whatever its kind, a note of whom it was meant for does not make one pass.
TEST(PushFilter, WakeLinesPassAndOrderStays) {
  auto notifier = wanting({"page_created"});
  std::vector<pushes::PushEntry> entries = {
      {event_of(model::ProgressUpdated{}), std::nullopt, std::string("your run moved")},
      {event_of(model::SessionClosed{}), std::string("for you"), std::nullopt},
      {event_of(model::PageCreated{}), std::string("for you"), std::nullopt},
      {event_of(model::EditConflict{}), std::nullopt, std::nullopt},
  };
  auto kept = pushes::filter_push_entries(std::move(entries), notifier);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<model::ProgressUpdated>(kept[0].event.payload));
  EXPECT_TRUE(std::holds_alternative<model::PageCreated>(kept[1].event.payload));
  EXPECT_TRUE(std::holds_alternative<model::EditConflict>(kept[2].event.payload));
}

}  // namespace
}  // namespace zenip::server
