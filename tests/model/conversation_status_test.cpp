/*
 * Checks the JSON written for a conversation's status and for the parts it is made of: the ask
 * that is due, the button and the announcement. Values are built in code and compared with golden
 * files or literal text; nothing here is read back into a record. The last checks pin the
 * spellings of the enums.
 */
#include <gtest/gtest.h>

#include "model/conversations/conversation_status.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using test::at;

TEST(ConversationStatusRecords, WrittenGoldenFiles) {
  test::expect_written_golden(ConversationStatus{.state = ConversationState::waits_for_human,
                                                 .group = ConversationGroup::needs,
                                                 .since = at("2025-03-01T09:00:00Z")},
                              test::fixture("conversation_status.min.json"));
  // Sets the optional members as well, to show where each lands in the text. The prompt's
  // "check-in 2 of 3" goes with the AskCheckIn{2} beside it.
  test::expect_written_golden(
      ConversationStatus{.state = ConversationState::working,
                         .group = ConversationGroup::working,
                         .label = "Working",
                         .since = at("2025-03-01T09:00:00Z"),
                         .text = "tester works on it",
                         .news = true,
                         .activity = ConversationActivity::working,
                         .agent = AgentIdentity{.label = "Claude Code", .pane = "w1:p7"},
                         .delegate = "tester",
                         .warning = true,
                         .place = 0,
                         .runs = true,
                         .announced = Announced{.name = "tester", .by = "lead"},
                         .due = Due{.ask = AskCheckIn{2},
                                    .to = "lead",
                                    .prompt = "Where do things stand? This is check-in 2 of 3."},
                         .button = ButtonSet{.label = "Ready", .page = "plan", .name = "Status", .value = "Ready"}},
      test::fixture("conversation_status.max.json"));
}

TEST(ConversationStatusRecords, Parts) {
  // The ask is merged into the record, so its kind and n come first, and expired brings no n.
  // Empty strings are still written.
  test::check_writes<Due>({
      {{.ask = AskExpired{}, .to = "lead", .prompt = "Your wait ran out."},
       R"({"kind":"expired","to":"lead","prompt":"Your wait ran out."})"},
      {{.ask = AskNudge{1}, .to = "", .prompt = ""}, R"({"kind":"nudge","n":1,"to":"","prompt":""})"},
  });
  // The variant decides kind and the keys that follow. A default ButtonSet keeps all its keys,
  // with empty values.
  test::check_writes<Button>({
      {ButtonOpen{.label = "Show", .page = "plan", .block = "plan/3"},
       R"({"kind":"open","label":"Show","page":"plan","block":"plan/3"})"},
      {ButtonSet{}, R"({"kind":"set","label":"","page":"","name":"","value":""})"},
  });
  test::check_writes<Announced>({{{.name = "tester", .by = ""}, R"({"name":"tester","by":""})"}});
  // An empty text is written, while an unset label, place or button leaves no key and neither do
  // flags that are off. An agent that is set but has no details still appears, as an empty object.
  test::check_writes<ConversationStatus>({
      {{.state = ConversationState::done, .group = ConversationGroup::open, .since = at("2025-03-01T09:00:00Z"),
        .text = "Resolved", .place = 3},
       R"({"state":"done","group":"open","since":"2025-03-01T09:00:00Z","text":"Resolved","place":3})"},
      {{.state = ConversationState::unclear, .group = ConversationGroup::quiet, .since = at("2025-03-01T09:00:00Z"),
        .activity = ConversationActivity::silent, .agent = AgentIdentity{}, .delegate = "tester"},
       R"({"state":"unclear","group":"quiet","since":"2025-03-01T09:00:00Z","text":"","activity":"silent",)"
       R"("agent":{},"delegate":"tester"})"},
  });
  // The spellings in declared order.
  EXPECT_EQ(describe(record::Tag<ConversationState>{}).expected,
            "one of `working`, `waits_for_machine`, `waits_for_human`, `done`, `unclear`");
  EXPECT_EQ(describe(record::Tag<ConversationGroup>{}).expected,
            "one of `needs`, `quiet`, `working`, `waiting`, `open`");
  // Pins the number of activities, so adding or removing one must be matched here.
  EXPECT_EQ(describe(record::Tag<ConversationActivity>{}).spellings.size(), 16u);
  EXPECT_EQ(record::spelling(ConversationActivity::silent), "silent");
}

}  // namespace
}  // namespace zenip::model
