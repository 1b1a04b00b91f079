/*
 * Checks the JSON form of answers, answered questions, GitHub drafts and question blocks. The
 * first three are both read and written: generic key rules, golden files and tables of single
 * cases. Blocks and their summaries are only checked as written. The draft cases depend on the key
 * order, since a draft given as an array is read by position.
 */
#include <gtest/gtest.h>

#include "model/questions/question.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

using test::at;

// Sets all four fields, so that none is left out on writing: an unset `other` or `note` and a
// false `dismissed` would be.
Answer full_answer() {
  return {.choice = {"Yes", "Maybe"}, .other = "Only on weekdays", .note = "See the plan", .dismissed = true};
}

// Leaves `node`, `direct`, `thread` and `on_file` at their defaults. Those are the keys a draft
// may lack, so this is the smallest draft that can be read.
GithubDraft new_draft() {
  return {.document = "d9",
          .page = "files",
          .comment = "c31",
          .message = "c31",
          .path = "src/main.rs",
          .side = Side::new_side,
          .start = 12,
          .end = 14,
          .body = "Why a loop here?",
          .url = "https://github.com/octo/zenip/pull/212#discussion_r1",
          .review = "PRR_kwDOA1",
          .created_at = at("2025-03-01T09:00:00Z")};
}

// Sets all sixteen fields. It differs from `new_draft` in what could be confused: `message` is not
// the same as `comment`, the side is the old one, and the range covers a single line, with `start`
// equal to `end`.
GithubDraft full_draft() {
  return {.document = "d9",
          .page = "files",
          .comment = "c31",
          .message = "r40",
          .path = "src/old.rs",
          .side = Side::old_side,
          .start = 3,
          .end = 3,
          .body = "This went away.",
          .url = "https://github.com/octo/zenip/pull/212#discussion_r2",
          .review = "PRR_kwDOA1",
          .node = "PRRC_kwDOB2",
          .direct = true,
          .thread = "PRRT_kwDOC3",
          .on_file = true,
          .created_at = at("2025-03-01T09:10:00.250Z")};
}

// In written order, which is also the order of array elements. The required `created_at` comes
// after four keys that may be left out, and the array cases below depend on that.
const std::vector<std::string> draft_keys = {"document", "page", "comment", "message", "path",    "side",
                                             "start",    "end",  "body",    "url",     "review",  "node",
                                             "direct",   "thread", "on_file", "created_at"};

TEST(QuestionRecords, GenericRules) {
  // No required keys are listed, since an empty object is a valid answer. `choice` and `dismissed`
  // may be absent but not null.
  test::check_record<Answer>({.name = "Answer", .keys = {"choice", "other", "note", "dismissed"},
                              .nullable = {"other", "note"}},
                             full_answer());
  // One list serves three times: the keys are all required, in object and array form alike.
  const std::vector<std::string> four = {"id", "question", "answer", "text"};
  test::check_record<Answered>({.name = "Answered", .keys = four, .required = four, .array_required = four},
                               Answered{.id = "q1", .question = "Ship?", .answer = full_answer(), .text = "Yes"});
  // Starts from all sixteen keys and removes the four that may be absent, leaving twelve. A new
  // key is thus taken as required unless it is added to the condition.
  std::vector<std::string> required = draft_keys;
  std::erase_if(required, [](const std::string& key) {
    return key == "node" || key == "direct" || key == "thread" || key == "on_file";
  });
  test::check_record<GithubDraft>({.name = "GithubDraft",
                                   .keys = draft_keys,
                                   .required = required,
                                   .array_required = required,
                                   .nullable = {"node", "thread"},
                                   .enums = {"side"}},
                                  full_draft());
}

TEST(QuestionRecords, GoldenFiles) {
  EXPECT_EQ(test::expect_golden<Answer>(test::fixture("answer.min.json")), Answer{});
  EXPECT_EQ(test::expect_golden<Answer>(test::fixture("answer.max.json")), full_answer());
  // The outer parentheses are needed: without them the macro would take the commas inside the
  // braces as separators between its arguments.
  EXPECT_EQ(test::expect_golden<Answered>(test::fixture("answered.json")),
            (Answered{.id = "q1",
                      .question = "Ship it on Friday?",
                      .answer = {.choice = {"Yes"}, .note = "after the demo"},
                      .text = "Yes (after the demo)"}));
  EXPECT_EQ(test::expect_golden<GithubDraft>(test::fixture("github_draft.min.json")), new_draft());
  EXPECT_EQ(test::expect_golden<GithubDraft>(test::fixture("github_draft.max.json")), full_draft());
}

// Nothing is read back in this test; the records are compared with stored or literal text only.
TEST(QuestionRecords, WrittenOnlyRecords) {
  test::expect_written_golden(BlockQuestion{.id = "q2",
                                            .header = "Name",
                                            .question = "What should the tab be called?"},
                              test::fixture("block_question.min.json"));
  test::expect_written_golden(
      BlockQuestion{.id = "q1",
                    .header = "Release",
                    .context = "The build is green since **Tuesday**.",
                    .question = "Ship it on Friday?",
                    .multi = true,
                    .options = {{.label = "Yes", .recommended = true},
                                {.label = "No", .description = "Wait for the next sprint"}},
                    .answer = {.choice = {"Yes"}, .other = "and tell the team", .dismissed = true}},
      test::fixture("block_question.max.json"));
  // An entry of the questions.open result: the result's own keys, then the block's.
  json::object entry;
  // The order of insertion shows in the text, so the entry's own keys must be set before the
  // summary is flattened in.
  entry["page"] = "plan";
  entry["block"] = "plan/4";
  // The summary has no `id` here, and the key is left out. The case below sets one and gets it
  // written first.
  record::flatten_into(entry, QuestionsBlockSummary{.title = "Release", .open = 2, .total = 3});
  EXPECT_EQ(json::to_compact(entry), R"({"page":"plan","block":"plan/4","title":"Release","open":2,"total":3})");
  // Zero is a real count: `open` is written even when no question is open.
  test::check_writes<QuestionsBlockSummary>({
      {{.id = "release", .title = "Release", .open = 0, .total = 3},
       R"({"id":"release","title":"Release","open":0,"total":3})"},
  });
}

// `choice` is written even when empty, while a false `dismissed` and null texts vanish. An array
// may stop early because no element is required: `[["A","B"],"mine"]` fills `choice` and `other`
// and leaves the rest at their defaults.
TEST(QuestionRecords, AnswerCases) {
  cases::check<Answer>({
      {"{}", wrote(R"({"choice":[]})")},
      {"[]", wrote(R"({"choice":[]})")},
      {R"({"choice":["Yes"]})", wrote(R"({"choice":["Yes"]})")},
      {R"({"choice":[],"dismissed":true})", wrote(R"({"choice":[],"dismissed":true})")},
      {R"({"choice":null})", "invalid type: null, expected a sequence"},
      {R"({"dismissed":null})", "invalid type: null, expected a boolean"},
      {R"({"other":null,"note":null,"dismissed":false})", wrote(R"({"choice":[]})")},
      {R"([["A","B"],"mine"])", wrote(R"({"choice":["A","B"],"other":"mine"})")},
  });
  // An answer may be empty but not absent: `{}` is accepted as the third element, and the error is
  // about the missing fourth, `text`.
  cases::check<Answered>({
      {R"(["q1","Ship?",{}])", "invalid length 3, expected struct Answered with 4 elements"},
      {R"({"id":"q1","question":"Ship?","text":"Yes"})", "missing field `answer`"},
  });
}

TEST(QuestionRecords, GithubDraftCases) {
  // Has the required keys except `url`, so the first row lacks it and the second adds it as null.
  // The two errors differ: an absent key is missing, a null one has the wrong type.
  const std::string base = R"("document":"d9","page":"files","comment":"c31","message":"c31","path":"src/main.rs",)"
                           R"("side":"new","start":12,"end":14,"body":"Why?","review":"R1",)"
                           R"("created_at":"2025-03-01T09:00:00Z")";
  // Left without its closing bracket so that rows can end the array or go on with it. The eleven
  // elements run up to `review`. If the array ends there, the next four are taken as absent and
  // the reader fails at `created_at`, index 15, so the error says length 15 for eleven elements
  // just as for fifteen.
  const std::string eleven = R"(["d9","files","c31","c31","src/main.rs","new",12,14,"Why?","https://x","R1")";
  cases::check<GithubDraft>({
      {"{" + base + "}", "missing field `url`"},
      {"{" + base + R"(,"url":null})", "invalid type: null, expected a string"},
      {R"({"document":"d9","page":"files","comment":"c31","message":"c31","path":"a","side":"left","start":1,)"
       R"("end":1,"body":"b","url":"u","review":"R1","created_at":"2025-03-01T09:00:00Z"})",
       "unknown variant `left`, expected `old` or `new`"},
      // `created_at` comes last: an array must hold all sixteen elements
      {eleven + "]", "invalid length 15, expected struct GithubDraft with 16 elements"},
      {eleven + R"(,null,false,null,false])", "invalid length 15, expected struct GithubDraft with 16 elements"},
      {R"(["d9","files","c31"])", "invalid length 3, expected struct GithubDraft with 16 elements"},
      {eleven + R"(,null,false,null,false,"2025-03-01T09:00:00Z"])",
       wrote(R"({"document":"d9","page":"files","comment":"c31","message":"c31","path":"src/main.rs","side":"new",)"
             R"("start":12,"end":14,"body":"Why?","url":"https://x","review":"R1","created_at":"2025-03-01T09:00:00Z"})")},
  });
}

}  // namespace
}  // namespace zenip::model
