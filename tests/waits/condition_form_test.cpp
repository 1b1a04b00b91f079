// Condition texts read into their forms, and every text no form reads refused with
// the list of forms.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "waits/condition_form.hpp"

namespace zenip::waits {
namespace {

const time::Timestamp noon{1'797'595'200, 0};  // 2026-12-18T12:00:00Z

std::string described(const ConditionForm& form) {
  struct {
    std::string operator()(const QueueForm& f) { return "queue:" + f.queue; }
    std::string operator()(const RunForm& f) { return "run:" + f.run; }
    std::string operator()(const PidForm& f) { return "pid:" + std::to_string(f.pid); }
    std::string operator()(const MainForm& f) { return "main:" + f.branch; }
    std::string operator()(const PullForm& f) {
      return "pr:" + f.reference + ":" + std::to_string(static_cast<int>(f.until));
    }
    std::string operator()(const TimeForm& f) { return "time:+" + std::to_string(f.at.seconds - noon.seconds); }
    std::string operator()(const AnswersForm& f) { return "answers:" + f.page + "|" + f.block; }
    std::string operator()(const PropertyForm& f) { return "property:" + f.page + "|" + f.name + "|" + f.value; }
    std::string operator()(const ReplyForm& f) { return "reply:" + f.thread.value_or("-"); }
  } visit;
  return std::visit(visit, form);
}

std::string read(std::string_view text) {
  try {
    return described(read_condition_form(text, noon));
  } catch (const Error& error) {
    return "error: " + error.message();
  }
}

TEST(ConditionForms, EachFormReadsItsWords) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"queue merge train", "queue:merge train"},
      {"run e2e", "run:e2e"},
      {"pid 0", "pid:0"},
      {"pid +4711", "pid:4711"},
      {"pid 4294967295", "pid:4294967295"},
      {"main has  feature/x ", "main:feature/x"},
      {"main has -x", "main:-x"},
      {"pr #212 merged", "pr:#212:0"},
      {"pr https://github.com/o/r/pull/7  approved", "pr:https://github.com/o/r/pull/7:1"},
      {"pr o/r#7 checks", "pr:o/r#7:2"},
      {"time 20m", "time:+1200"},
      {"time 20", "time:+1200"},
      {"time 1h30m", "time:+5400"},
      {"answers design  q1 ", "answers:design|q1"},
      {"design status = done ", "property:design|status|done"},
      {"design\u2003status=\u2705 Done", "property:design|status|\u2705 Done"},
      {"reply", "reply:-"},
      {"reply c3", "reply:c3"},
      // A keyword never falls back to the property form.
      {"run a=b", "run:a=b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;
}

TEST(ConditionForms, TextsNoFormReadsListTheForms) {
  const std::string forms(condition_forms);
  for (std::string_view text : {"", "frobnicate", "pr 12", "pr 12 done", "pr merged", "pid", "pid -1",
                                "pid 4294967296", "pid 12x", "main", "main hasx", "main has ", "main have x",
                                "time", "time 0m", "time 0", "time +0", "time soon", "time 24:00", "time 7:60", "answers",
                                "answers page", "run", "queue", "Queue merge", "page status"}) {
    EXPECT_EQ(read(text), "error: zenip cannot check `" + std::string(text) + "`; --until takes " + forms) << text;
  }
}

TEST(ConditionForms, PullNumbers) {
  for (std::string_view text : {"212", "#212", "##212", "+212"}) EXPECT_EQ(read_pull_number(text), 212u) << text;
  EXPECT_EQ(read_pull_number("0"), 0u);
  for (std::string_view text : {"+", "-", "#", "-5", "12a", "18446744073709551616"}) {
    try {
      read_pull_number(text);
      ADD_FAILURE() << text;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), "`" + std::string(text) + "` names no pull request; write `pr 212 merged`");
    }
  }
}

}  // namespace
}  // namespace zenip::waits
