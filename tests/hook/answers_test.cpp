// What the hooks make of their input and of the server's answers: the options of a
// permission request, the decision printed for Claude Code, the wait's deadline, the
// stop hook's reason and the reduced tool use.
#include <gtest/gtest.h>

#include "hook/hook.hpp"
#include "hook/permission_request.hpp"
#include "hook/permission_wait.hpp"
#include "hook/stop.hpp"

namespace zenip::hook {
namespace {

// These tests call the hook functions in this process with literal JSON and compare what comes
// back, so no server or child process takes part. The permission tests follow one request through
// its stages: the options offered for its suggestions, the server's result read into an answer,
// and that answer turned into the line the hook prints. The number in an `always-N` id ties the
// stages together, since it is the suggestion's index in the request's list. The other tests cover
// the wait's parsing and deadline, the request key, the stop hook's text and the reduced tool use.
// Most are tables of cases run by a loop at the end.
json::array suggestions_of(std::string_view text) { return json::parse(text).as_array(); }

TEST(PermissionOptions, EverySuggestionBecomesAnAnswerWithItsWords) {
  // `rule` and `place` stay empty when the suggestion names none. The malformed cases matter as
  // much as the good ones: a rule that is no object, such as 7, is skipped while the next one
  // still counts, and a suggestion that is a bare string still yields a plain "Always allow"
  // instead of an error.
  struct Case {
    std::string suggestion, label, behavior;
    std::optional<std::string> rule, place;
  } cases[] = {
      {R"({"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"npm test:*"}],"behavior":"allow",
           "destination":"localSettings"})",
       "Always allow Bash(npm test:*) in this project", "allow", "Bash(npm test:*)", "in this project"},
      {R"({"type":"setMode","mode":"acceptEdits","destination":"session"})", "Allow all edits for this session",
       "allow", std::nullopt, "for this session"},
      {R"({"type":"setMode","mode":"plan","destination":"session"})", "Switch to plan for this session", "allow",
       std::nullopt, "for this session"},
      {R"({"type":"setMode"})", "Always allow", "allow", std::nullopt, std::nullopt},
      {R"({"type":"addDirectories","directories":["/a","/b"],"destination":"userSettings"})",
       "Always allow access to /a, /b everywhere", "allow", "/a, /b", "everywhere"},
      {R"({"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"rm:*"}],"behavior":"deny",
           "destination":"projectSettings"})",
       "Always deny Bash(rm:*) in this project, for everyone", "deny", "Bash(rm:*)", "in this project, for everyone"},
      {R"({"type":"addRules","rules":[7,{"toolName":"Read"}]})", "Always allow Read", "allow", "Read", std::nullopt},
      {R"({"type":"addRules","rules":[7]})", "Always allow", "allow", std::nullopt, std::nullopt},
      {R"("not an object")", "Always allow", "allow", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Each suggestion is passed alone, so the list is allow once, the suggestion, deny, and index
    // 1 is the one under test.
    auto options = permission_options(json::array{json::parse(c.suggestion)});
    // Must be an ASSERT: with fewer options the indexing below would read past the end.
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[1].id, "always-0");
    EXPECT_EQ(options[1].label, c.label);
    EXPECT_EQ(options[1].behavior == model::Behavior::allow ? "allow" : "deny", c.behavior) << c.label;
    EXPECT_EQ(options[1].rule, c.rule) << c.label;
    EXPECT_EQ(options[1].place, c.place) << c.label;
  }
}

// Two equal suggestions are not merged. They get the ids always-0 and always-1, so an id still
// points at one place in the request's list.
TEST(PermissionOptions, OnceTheSuggestionsInOrderThenDeny) {
  auto options = permission_options(suggestions_of(R"([{"type":"setMode"},{"type":"setMode"}])"));
  std::vector<std::string> ids;
  for (const auto& option : options) ids.push_back(option.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"once", "always-0", "always-1", "deny"}));
  EXPECT_EQ(options.front().label, "Allow once");
  EXPECT_EQ(options.back().label, "Deny");
  // With no suggestions the two fixed options, once and deny, remain.
  EXPECT_EQ(permission_options({}).size(), 2u);
}

TEST(PermissionOutput, AnAllowCarriesExactlyTheChosenSuggestion) {
  // The second suggestion carries a key of its own, `extra`, that must come out again untouched:
  // the chosen suggestion is passed on whole, not rebuilt from known fields.
  const json::array suggestions = suggestions_of(
      R"([{"type":"setMode","mode":"acceptEdits","destination":"session"},
          {"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"npm test:*"}],"behavior":"allow",
           "destination":"localSettings","extra":[1,2]}])");
  // The number in the id picks the suggestion: always-1 gives the addRules entry, and always-+0 is
  // read as 0 and gives setMode. always-2 is past the end of a list of two, so the request is
  // allowed once with no updatedPermissions. A deny carries the answer's own message if it has
  // one; otherwise the text depends on the last flag, which marks a request that expired
  // undecided.
  struct Case {
    PermissionAnswer answer;
    std::string line;
  } cases[] = {
      {{"always-1", std::nullopt, model::Behavior::allow, false},
       R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow","updatedPermissions":[{"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"npm test:*"}],"behavior":"allow","destination":"localSettings","extra":[1,2]}]}}})"},
      {{"once", std::nullopt, model::Behavior::allow, false},
       R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})"},
      {{"always-+0", std::nullopt, model::Behavior::allow, false},
       R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow","updatedPermissions":[{"type":"setMode","mode":"acceptEdits","destination":"session"}]}}})"},
      {{"always-2", std::nullopt, model::Behavior::allow, false},
       R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})"},
      {{"deny", std::nullopt, model::Behavior::deny, false},
       R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"The human denied this in zenip."}}})"},
      // An "Always deny" answer denies and adds no rule.
      {{"always-1", std::nullopt, model::Behavior::deny, false},
       R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"The human denied this in zenip."}}})"},
      {{std::nullopt, std::nullopt, model::Behavior::deny, true},
       R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"The human has not decided in zenip yet. Ask again later, or go on without it."}}})"},
      {{"deny", "use the staging database", model::Behavior::deny, false},
       R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"use the staging database"}}})"},
  };
  // The comparison is on compact text, so the order of the keys counts as well as their values.
  for (const auto& c : cases) EXPECT_EQ(json::to_compact(permission_request_output(c.answer, suggestions)), c.line);
}

TEST(PermissionDecision, OnlyAHandledDecisionOfTheHumanOrExpiryAnswers) {
  // An empty `answer` means the result holds no decision for the hook to print. Decisions by
  // "terminal" or "withdrawn" fall there although they are handled and well formed, and so does
  // "Allow", because the behavior is matched with its case. An array in place of an object must
  // also give an empty answer, not an exception.
  struct Case {
    std::string result;
    std::optional<PermissionAnswer> answer;
  } cases[] = {
      {R"({"handled":true,"request":{"decision":{"option":"once","behavior":"allow","by":"human"}}})",
       PermissionAnswer{"once", std::nullopt, model::Behavior::allow, false}},
      {R"({"handled":true,"request":{"decision":{"behavior":"deny","message":"m","by":"expired"}}})",
       PermissionAnswer{std::nullopt, "m", model::Behavior::deny, true}},
      {R"({"handled":true,"request":{"decision":{"behavior":"allow","by":"terminal"}}})", std::nullopt},
      {R"({"handled":true,"request":{"decision":{"behavior":"deny","by":"withdrawn"}}})", std::nullopt},
      {R"({"handled":true,"request":{"decision":{"behavior":"Allow","by":"human"}}})", std::nullopt},
      {R"({"handled":true,"request":{}})", std::nullopt},
      {R"({"handled":false})", std::nullopt},
      {R"({"handled":"true","request":{"decision":{"behavior":"allow"}}})", std::nullopt},
      {R"([])", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_permission_decision(json::parse(c.result)), c.answer) << c.result;
}

TEST(PermissionWait, ReadsWholeSecondsOnly) {
  // 18446744073709551615 is the largest 64-bit unsigned value and is still read; one more is
  // refused, not wrapped round to 0. One leading plus is accepted, but a plus with no digits, a
  // minus sign or a trailing unit is not.
  struct Case {
    std::string text;
    std::optional<std::uint64_t> seconds;
  } cases[] = {
      {"0", 0},  {"+30", 30}, {"18446744073709551615", 18446744073709551615ull}, {"18446744073709551616", std::nullopt},
      {"-1", std::nullopt}, {"30s", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_permission_wait(c.text), c.seconds) << c.text;
}

TEST(PermissionWait, AFarDeadlineSaturatesInsteadOfOverflowing) {
  const auto now = Clock::now();
  EXPECT_EQ(permission_deadline(now, 18446744073709551615ull), Clock::time_point::max());
  // This many seconds fits easily in the argument's type, but as nanoseconds it is 9.3e18, above
  // the signed 64-bit limit of about 9.22e18. The limit therefore has to be checked before the
  // conversion, not only for the largest input.
  EXPECT_EQ(permission_deadline(now, 9'300'000'000ull), Clock::time_point::max());
  // The start is passed in, so the sum can be compared exactly, with no tolerance for time that
  // passes meanwhile.
  EXPECT_EQ(permission_deadline(now, 30), now + std::chrono::seconds(30));
  EXPECT_GT(permission_deadline(now, 86'460), now);
}

TEST(PermissionWait, KeysArePidAndNanoseconds) {
  const std::string key = permission_key();
  // The key is made in this process, so the part before the first dash must be this test's own
  // pid.
  EXPECT_EQ(key.substr(0, key.find('-')), std::to_string(::getpid()));
  // The difference counts the dash too, so at least 15 characters must follow it.
  EXPECT_GT(key.size() - key.find('-'), 15u);
}

TEST(StopReason, NamesEachThreadWithTheWayToAnswerIt) {
  // The second argument chooses the advice on waiting: true offers the `--until` forms, false only
  // `--waiting`. This case pins the whole text for a single thread, with the singular "this
  // thread".
  const std::string one = stop_reason(json::parse(R"({"session":"work","name":"lead","threads":[{"id":"c1"}]})"), true)
                              .value();
  EXPECT_EQ(one,
            "You work for the zenip session `work` as `lead`. Before you end your turn, settle this thread: your last "
            "message there says you work on it, and the human reads that you stopped without an answer.\n\n"
            "- c1 has no answer yet. Answer it:\n  zenip comment reply c1 \"...\"\n  or, when you end your turn to "
            "wait for something, say what, in a form zenip checks and pushes you once it comes true:\n  zenip comment "
            "reply c1 \"...\" --until \"run e2e\"\n  `zenip comment reply --help` lists the forms; for anything else "
            "--waiting \"what\"");
  // Two threads switch the heading to the plural. The first has a title and an earlier wait, which
  // adds the quoted title and the sentence that the wait is over; the null title of the second is
  // left out, with no empty quotes.
  const std::string two =
      stop_reason(json::parse(R"({"session":"work","name":"lead","threads":[{"id":"c1","title":"Intro","waited":"CI"},
                                  {"id":"c2","title":null}]})"),
                  false)
          .value();
  EXPECT_NE(two.find("settle these threads:"), std::string::npos);
  EXPECT_NE(two.find("\n\n- c1 \"Intro\" has no answer yet. You said you wait for CI; you have worked since, so that "
                     "wait is over. Answer it:"),
            std::string::npos);
  EXPECT_NE(two.find("\n\n- c2 has no answer yet. Answer it:\n  zenip comment reply c2 \"...\"\n  or, when you end "
                     "your turn to wait for something, a command in the background or a review, say what:\n  zenip "
                     "comment reply c2 \"...\" --waiting \"e2e tests\""),
            std::string::npos);
  EXPECT_EQ(two.find("--until"), std::string::npos);
  // There is no reason to give when no thread is open, or when the agent's name is missing
  // although a thread is.
  EXPECT_FALSE(stop_reason(json::parse(R"({"session":"work","name":"lead","threads":[]})"), true));
  EXPECT_FALSE(stop_reason(json::parse(R"({"session":"work","threads":[{"id":"c1"}]})"), true));
}

TEST(ToolUse, TravelsReducedToNameSessionFingerprintAndPaths) {
  auto edit = reduced_tool_use(json::parse(
      R"({"tool_name":"Edit","session_id":"s1","tool_input":{"file_path":"/r/a.md","old_string":"secret"},
          "tool_response":{"x":1}})"));
  // Both path keys are always written, null where the input has none, while the edited text is
  // dropped.
  EXPECT_EQ(json::to_compact(edit.at("tool_input")), R"({"file_path":"/r/a.md","notebook_path":null})");
  EXPECT_EQ(edit.at("tool_name"), json::value("Edit"));
  // The four are tool_name, session_id, fingerprint and tool_input, so tool_response does not
  // travel.
  EXPECT_EQ(edit.as_object().size(), 4u);
  EXPECT_EQ(edit.at("fingerprint").as_string().size(), 16u);
  EXPECT_EQ(json::to_compact(edit).find("secret"), std::string::npos);
  // The same tool_input without tool name, session or response gives the same fingerprint, so
  // those three do not enter into it.
  auto same = reduced_tool_use(json::parse(R"({"tool_input":{"file_path":"/r/a.md","old_string":"secret"}})"));
  EXPECT_EQ(same.at("fingerprint"), edit.at("fingerprint"));
  // Input that is no object still gives the full shape with nulls, and its fingerprint equals that
  // of a null input.
  auto array = reduced_tool_use(json::parse("[1,2]"));
  EXPECT_EQ(json::to_compact(array),
            R"({"tool_name":null,"session_id":null,"fingerprint":")" +
                std::string(reduced_tool_use(nullptr).at("fingerprint").as_string()) +
                R"(","tool_input":{"file_path":null,"notebook_path":null}})");
}

}  // namespace
}  // namespace zenip::hook
