// What waits read like: descriptions, labels, who brings them about, and the notice
// of a reply.
#include <gtest/gtest.h>

#include "support/scoped.hpp"
#include "waits/condition_form.hpp"
#include "waits/wait_texts.hpp"

namespace zenip::waits {
namespace {

model::Condition condition(model::Awaited awaited, std::optional<std::string> met = std::nullopt) {
  model::Condition c;
  c.awaited = std::move(awaited);
  c.met = std::move(met);
  if (c.met) c.met_at = time::Timestamp{1, 0};
  return c;
}

TEST(WaitTexts, EachKindIsDescribedLabelledAndPlaced) {
  testing::ScopedEnv zone("TZ", "UTC");
  ::tzset();
  struct Case {
    model::Awaited awaited;
    std::string text, label;
    bool human;
  };
  const std::vector<Case> cases{
      {model::AwaitedQueue{"merge"}, "queue merge", "Queue", false},
      {model::AwaitedRun{"e2e"}, "run e2e", "e2e", false},
      {model::AwaitedPid{4711}, "process 4711", "Process", false},
      {model::AwaitedMain{"fix", "/r"}, "fix on main", "Main", false},
      {model::AwaitedPull{"o/r", 212, model::PullUntil::merged}, "the merge of #212", "Merge", true},
      {model::AwaitedPull{"o/r", 212, model::PullUntil::approved}, "an approval of #212", "Approval", true},
      {model::AwaitedPull{"o/r", 212, model::PullUntil::checks}, "checks of #212", "Checks", false},
      {model::AwaitedTime{time::Timestamp{1'797'615'900, 0}}, "17:45", "Waiting", false},
      {model::AwaitedAnswers{"design", "q1"}, "your answers on design", "Questions", true},
      {model::AwaitedProperty{"design", "status", "done"}, "status done on design", "done", true},
      {model::AwaitedReply{"c3"}, "your answer in c3", "Your answer", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(awaited_text(c.awaited), c.text);
    EXPECT_EQ(awaited_label(c.awaited), c.label) << c.text;
    EXPECT_EQ(waits_on_human(c.awaited), c.human) << c.text;
  }
  EXPECT_EQ(waiting_for_text({}), std::nullopt);
  EXPECT_EQ(waiting_for_text({condition(model::AwaitedQueue{"review"}),
                              condition(model::AwaitedPull{"o/r", 212, model::PullUntil::checks})}),
            "queue review or checks of #212");
}

TEST(WaitTexts, TheNoticeOfAReply) {
  const std::string forms(condition_forms);
  struct Case {
    WaitRecord record;
    std::optional<std::string> notice;
  };
  const std::vector<Case> cases{
      {{}, std::nullopt},
      {{{condition(model::AwaitedPid{0}, "process 0 ended"), condition(model::AwaitedPid{1}, "process 1 ended")},
        {"status shipped"}, std::nullopt, false},
       "What you wait for has happened already: process 0 ended. Go on with the work."},
      {{{condition(model::AwaitedProperty{"p", "status", "shipped"})}, {"status shipped", "kind x"}, std::nullopt,
        false},
       "The menu offers no status shipped, kind x; zenip waits for exactly that text."},
      {{{}, {}, "e2e tests", true},
       "zenip cannot check \"e2e tests\": it asks you after 10 minutes of rest where you stand. Wait with --until "
       "for something it checks: " + forms + ". --for counts no more: zenip asks after a while of rest anyway, "
       "and --within gives a wait for --until its time."},
  };
  for (const auto& c : cases) EXPECT_EQ(wait_notice(c.record), c.notice);
}

}  // namespace
}  // namespace zenip::waits
