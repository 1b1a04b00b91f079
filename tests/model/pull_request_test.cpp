/*
 * Checks how pull request statuses, review verdicts and extension messages are written as JSON,
 * and how enum spellings are read. Whole texts are compared, so key order and the handling of
 * absent values are fixed here. The two kinds of record differ on that point: a pull request
 * writes null for an absent value, while an extension message leaves the key out.
 */
#include <gtest/gtest.h>

#include "model/shared/enums.hpp"
#include "model/event_samples.hpp"
#include "support/moments.hpp"
#include "model/reviews/pull_request.hpp"
#include "model/read_cases.hpp"
#include "model/record_cases.hpp"
#include "model/reviews/review.hpp"

namespace zenip::model {
namespace {

using test::at;

// Leaves the optional fields unset and both lists empty, so it serves as the null case. The next
// test also copies it as the base of its filled record.
PullStatus bare_pull() {
  return {.age_ms = 1500,
          .repo = "ada/zenip",
          .number = 17,
          .url = "https://github.com/ada/zenip/pull/17",
          .title = "Parser reads exponents",
          .base = "main",
          .head = "parser-exp",
          .status = PullState::draft};
}

// Readers of this record can count on the same keys being present whatever is known: unset values
// become null and empty lists become `[]`.
TEST(PullRequestRecords, EveryKeyIsWrittenAbsentOnesAsNull) {
  PullStatus full = bare_pull();
  full.local_head = "4b825dc";
  full.author = "ada";
  full.commit = "4b825dc642cb6eb9a060e54bf8d69288fbee4904";
  // The times in this record are plain strings, not moments made with `at`, and come out character
  // for character.
  full.committed_at = "2025-03-01T09:00:00Z";
  full.status = PullState::changes_requested;
  // The first reviewer has a link and a picture, the other two have neither. The flags `team` and
  // `bot` are each set once, and are written as false where unset.
  full.reviewers = {Reviewer{.name = "bob", .url = "https://github.com/bob", .avatar = "https://a/b.png",
                             .state = ReviewerState::changes_requested},
                    Reviewer{.name = "core", .state = ReviewerState::requested, .team = true},
                    Reviewer{.name = "lint-bot", .state = ReviewerState::commented, .bot = true}};
  // The two checks complement each other: what the first sets, the second leaves unset, and the
  // reverse for `description`. Each optional key is so seen once with a value and once as null.
  full.checks = {CheckRun{.name = "build", .workflow = "CI", .state = CheckState::success,
                          .url = "https://ci/1", .started_at = "2025-03-01T09:01:00Z",
                          .completed_at = "2025-03-01T09:05:00Z"},
                 CheckRun{.name = "ci/legacy", .state = CheckState::failure, .description = "2 tests failed"}};
  test::check_writes<PullStatus>({
      {bare_pull(),
       R"({"age_ms":1500,"local_head":null,"repo":"ada/zenip","number":17,"url":"https://github.com/ada/zenip/pull/17",)"
       R"("title":"Parser reads exponents","author":null,"base":"main","head":"parser-exp","commit":null,)"
       R"("committed_at":null,"status":"draft","reviewers":[],"checks":[]})"},
      {full,
       R"({"age_ms":1500,"local_head":"4b825dc","repo":"ada/zenip","number":17,"url":"https://github.com/ada/zenip/pull/17",)"
       R"("title":"Parser reads exponents","author":"ada","base":"main","head":"parser-exp",)"
       R"("commit":"4b825dc642cb6eb9a060e54bf8d69288fbee4904","committed_at":"2025-03-01T09:00:00Z",)"
       R"("status":"changes_requested","reviewers":[)"
       R"({"name":"bob","url":"https://github.com/bob","avatar":"https://a/b.png","state":"changes_requested","bot":false,"team":false},)"
       R"({"name":"core","url":null,"avatar":null,"state":"requested","bot":false,"team":true},)"
       R"({"name":"lint-bot","url":null,"avatar":null,"state":"commented","bot":true,"team":false}],"checks":[)"
       R"({"name":"build","workflow":"CI","state":"success","url":"https://ci/1","started_at":"2025-03-01T09:01:00Z",)"
       R"("completed_at":"2025-03-01T09:05:00Z","description":null},)"
       R"({"name":"ci/legacy","workflow":null,"state":"failure","url":null,"started_at":null,"completed_at":null,)"
       R"("description":"2 tests failed"}]})"},
  });
}

// Ties the numeric order of the enums to their spellings: value 0 of `CheckState` must be
// "failure", value 1 "cancelled". Moving an enumerator breaks this test. One added at the end does
// not, since the loops run over the arrays here, so its spelling must be added by hand.
TEST(PullRequestRecords, StatesAreSpelledInTheirOrder) {
  const char* pulls[] = {"draft", "ready", "approved", "changes_requested", "merged", "closed"};
  for (std::size_t i = 0; i < std::size(pulls); ++i) EXPECT_EQ(record::spelling(static_cast<PullState>(i)), pulls[i]);
  const char* reviewers[] = {"approved", "changes_requested", "commented", "requested"};
  for (std::size_t i = 0; i < std::size(reviewers); ++i) {
    EXPECT_EQ(record::spelling(static_cast<ReviewerState>(i)), reviewers[i]);
  }
  const char* checks[] = {"failure", "cancelled", "running", "queued", "neutral", "success", "skipped"};
  for (std::size_t i = 0; i < std::size(checks); ++i) EXPECT_EQ(record::spelling(static_cast<CheckState>(i)), checks[i]);
}

// A verdict is a string or a map with one key, and case matters. Where a row has a third text,
// reading a parsed value fails differently from reading text: with two keys, the text reader stops
// at column 15, right after the first null, while the parsed map is refused for its size.
TEST(ReviewRecords, VerdictIsReadByItsSpellings) {
  cases::check<Verdict>({
      {R"("approve")", cases::wrote(R"("approve")")},
      {R"({"request_changes":null})", cases::wrote(R"("request_changes")")},
      {R"("Approve")", "unknown variant `Approve`, expected one of `comment`, `approve`, `request_changes`"},
      {R"({"approve":null,"comment":null})", "expected value at line 1 column 15",
       "invalid value: map, expected map with a single key"},
      {R"(3)", "expected value at line 1 column 1", "invalid type: integer `3`, expected string or map"},
  });
}

// The plain message shows that unset `agent` and `lines` disappear while `working` is written even
// when false.
TEST(ReviewRecords, ExtensionMessages) {
  ExtensionMessage plain{.id = "c412", .author = Author::user, .body = "Why?", .at = at("2025-03-01T09:00:00Z")};
  // The half second comes out as `.500`, padded to three digits, and `old_side` is spelled "old".
  ExtensionMessage on_lines{.id = "r87",
                            .author = Author::agent,
                            .agent = "lead",
                            .body = "Fixed.",
                            .lines = MessageLines{.path = "src/parse.cpp", .side = Side::old_side, .start = 10, .end = 12},
                            .working = true,
                            .at = at("2025-03-01T09:00:00.5Z")};
  test::check_writes<ExtensionMessage>({
      {plain, R"({"id":"c412","author":"user","body":"Why?","working":false,"at":"2025-03-01T09:00:00Z"})"},
      {on_lines,
       R"({"id":"r87","author":"agent","agent":"lead","body":"Fixed.","lines":{"path":"src/parse.cpp","side":"old",)"
       R"("start":10,"end":12},"working":true,"at":"2025-03-01T09:00:00.500Z"})"},
  });
}

}  // namespace
}  // namespace zenip::model
