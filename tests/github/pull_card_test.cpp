// Reading GitHub's answer into a pull request card: reviewers from reviews and
// requests, the status, the head commit by either path, the checks and their order,
// and the text that asks the agent about failing checks.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "github/pull_card.hpp"

namespace zenip::testing {
namespace {

using model::CheckState;
using model::PullState;
using model::ReviewerState;

const github::PullRef tool7{"acme/tool", 7};

// The name an enum value has in a record, such as changes_requested, so that the expected texts
// below read like the stored form.
template <class E>
std::string text_of(E value) {
  return std::string(record::to_value(value).as_string());
}

// The members go straight into the pullRequest object, so they must be valid JSON members without
// a comma at either end. The four closing braces match the four opened before them.
json::value answer_with(const std::string& members) {
  return json::parse(R"({"data":{"repository":{"pullRequest":{)" + members + "}}}}");
}

// Lists the reviewers in the card's order, so the comparison checks the order too. Each entry ends
// with a space, hence the space at the end of the expected texts.
std::string reviewers_of(const github::PullCard& card) {
  std::string out;
  for (const auto& r : card.reviewers) {
    out += r.name + ":" + text_of(r.state) + (r.bot ? ":bot" : "") + (r.team ? ":team" : "") + " ";
  }
  return out;
}

TEST(PullCard, QueryIsTwentyThreeLines) {
  const auto query = github::pull_card_query();
  EXPECT_EQ(text::split_lines(query).size(), 23u);
  EXPECT_FALSE(query.ends_with('\n'));
  EXPECT_TRUE(query.starts_with("query($owner: String!, $name: String!, $number: Int!) {\n"));
}

TEST(PullCard, ReviewersAndStatus) {
  struct Case {
    std::string members;
    std::string reviewers;
    PullState status;
  };
  // Ends with a comma, so another member has to follow. The cases that start with it can tell the
  // author's own review from the others.
  const std::string author = R"("author":{"login":"octo"},)";
  // The type defaults to a person; "Bot" is what makes the reviewer a bot on the card.
  auto review = [](std::string login, std::string state, std::string type = "User") {
    return R"({"state":")" + state + R"(","author":{"__typename":")" + type + R"(","login":")" + login + R"("}})";
  };
  // In the first case the new request replaces mona's approval, which leaves no verdict and gives
  // ready, not approved. A pending review lists nobody, a dismissed one counts as a comment, and a
  // requested user without a login is dropped. The first four cases have no state and are read as
  // open and not a draft. In the last two, closed and merged win over the draft flag.
  const std::vector<Case> cases = {
      // Asked again after approving: listed once, as requested; status from the others.
      {author + R"("latestOpinionatedReviews":{"nodes":[)" + review("mona", "APPROVED") + R"(]},)" +
           R"("reviewRequests":{"nodes":[{"requestedReviewer":{"__typename":"User","login":"mona"}}]})",
       "mona:requested ", PullState::ready},
      // The opinionated verdict wins over a later plain review; comment-only reviewers comment.
      {author + R"("latestOpinionatedReviews":{"nodes":[)" + review("ann", "CHANGES_REQUESTED") + R"(]},)" +
           R"("latestReviews":{"nodes":[)" + review("ann", "APPROVED") + "," + review("bob", "COMMENTED") + "]}",
       "ann:changes_requested bob:commented ", PullState::changes_requested},
      // The author's own review is no verdict; a bot's changes decide nothing and come last.
      {author + R"("latestReviews":{"nodes":[)" + review("ci", "CHANGES_REQUESTED", "Bot") + "," +
           review("octo", "APPROVED") + "," + review("zed", "APPROVED") + "," + review("x", "PENDING") + "]}",
       "zed:approved ci:changes_requested:bot ", PullState::approved},
      // Without an author login nothing is skipped for that reason; teams are requested.
      {R"("latestReviews":{"nodes":[)" + review("octo", "DISMISSED") + R"(]},"reviewRequests":{"nodes":[)" +
           R"({"requestedReviewer":{"__typename":"Team","name":"core"}},{"requestedReviewer":{"__typename":"User"}}]})",
       "octo:commented core:requested:team ", PullState::ready},
      {R"("state":"OPEN","isDraft":true)", "", PullState::draft},
      {R"("state":"CLOSED","isDraft":true)", "", PullState::closed},
      {R"("state":"MERGED","isDraft":true)", "", PullState::merged},
  };
  for (const auto& c : cases) {
    auto card = github::parse_pull_card(answer_with(c.members), tool7);
    EXPECT_EQ(reviewers_of(card), c.reviewers) << c.members;
    EXPECT_EQ(card.status, c.status) << c.members;
  }
}

TEST(PullCard, HeadCommitChecksAndTexts) {
  // The eleven checks stand in mixed order, so the order expected below can come only from
  // sorting. Two are dropped, the one with a blank name and the one of an unknown type. Completed
  // without a conclusion is neutral, and no status at all is queued. A pending status context
  // counts as running; TIMED_OUT and ERROR both count as failure.
  const std::string checks = R"("statusCheckRollup":{"contexts":{"nodes":[
    {"__typename":"CheckRun","name":"ok","status":"COMPLETED","conclusion":"SUCCESS"},
    {"__typename":"CheckRun","name":"skip","status":"COMPLETED","conclusion":"SKIPPED"},
    {"__typename":"CheckRun","name":"odd","status":"COMPLETED"},
    {"__typename":"CheckRun","name":"wait"},
    {"__typename":"StatusContext","context":"deploy","state":"PENDING","targetUrl":"https://d","description":" Deploying ","createdAt":"t0"},
    {"__typename":"CheckRun","name":"f1","status":"COMPLETED","conclusion":"TIMED_OUT","detailsUrl":"https://f1","checkSuite":{"workflowRun":{"workflow":{"name":"CI"}}}},
    {"__typename":"CheckRun","name":"   ","status":"COMPLETED","conclusion":"FAILURE"},
    {"__typename":"Other","name":"x"},
    {"__typename":"CheckRun","name":"stop","status":"COMPLETED","conclusion":"CANCELLED"},
    {"__typename":"StatusContext","context":"f2","state":"ERROR"},
    {"__typename":"CheckRun","name":"run","status":"IN_PROGRESS"}]}})";
  // headRef gone: the head commit comes from the last commit.
  auto card = github::parse_pull_card(
      answer_with(R"("title":"  Fix it  ","headRef":null,"commits":{"nodes":[{"commit":{"oid":"abc","committedDate":"d1",)" +
                  checks + "}}]}"),
      tool7);
  EXPECT_EQ(card.title, "Fix it");
  // The answer has no url, so the address is built from the reference.
  EXPECT_EQ(card.url, "https://github.com/acme/tool/pull/7");
  EXPECT_EQ(card.commit, "abc");
  EXPECT_EQ(card.committed_at, "d1");
  std::string order;
  for (const auto& check : card.checks) order += check.name + ":" + text_of(check.state) + " ";
  // What needs attention comes first: failure, cancelled, running, queued, neutral, success,
  // skipped.
  EXPECT_EQ(order,
            "f1:failure f2:failure stop:cancelled deploy:running run:running wait:queued odd:neutral ok:success "
            "skip:skipped ");
  // Index 3 follows from that order, after f1, f2 and stop. A status context has no start time of
  // its own, so its createdAt is used, and its description is trimmed.
  const auto& deploy = card.checks[3];
  EXPECT_EQ(deploy.description, "Deploying");
  EXPECT_EQ(deploy.started_at, "t0");
  EXPECT_EQ(deploy.url, "https://d");
  EXPECT_EQ(card.checks[0].workflow, "CI");
}

TEST(PullCard, NoPullRequestIsAnError) {
  // The pull request is missing at three depths: null itself, under null data, and in an answer
  // that is not even an object. All must end in the same message and not in an error about the
  // JSON.
  for (const auto* text : {R"({"data":{"repository":{"pullRequest":null}}})", R"({"data":null})", "[]"}) {
    try {
      // The 9 occurs in no answer, so the number in the message must come from the reference.
      github::parse_pull_card(json::parse(text), {"acme/tool", 9});
      // Reached only when nothing was thrown. An exception of another type passes the catch below
      // and fails the test as well.
      ADD_FAILURE() << text;
    } catch (const Error& error) {
      EXPECT_EQ(error.message(), "GitHub has no pull request #9 in acme/tool");
    }
  }
}

TEST(PullCard, StatusAgeFromTheFetch) {
  auto card = github::parse_pull_card(answer_with(R"("url":"https://elsewhere/7")"), tool7);
  // An address given by GitHub is kept even when it differs from the one the reference would give.
  EXPECT_EQ(card.url, "https://elsewhere/7");
  // The fetch is set 1500 ms back, so the age is at least that. The upper bound of 3000 leaves a
  // slow machine as much again.
  const auto status = github::pull_status_from_entry(card, "c1", std::chrono::steady_clock::now() - std::chrono::milliseconds(1500));
  EXPECT_GE(status.age_ms, 1500u);
  EXPECT_LT(status.age_ms, 3000u);
  EXPECT_EQ(status.local_head, "c1");
  // A fetch time ahead of now would give a negative age; it stops at 0.
  EXPECT_EQ(github::pull_status_from_entry(card, std::nullopt, std::chrono::steady_clock::now() + std::chrono::hours(1)).age_ms, 0u);
}

TEST(FailingChecksPrompt, Texts) {
  // The same for all forms of the prompt. It brings its own blank line, so the text before it must
  // not end with one.
  const std::string closing =
      "\n\nFind out why each failing check fails. When the branch causes it, fix it, push, and watch the checks run "
      "again. Answer here with what it was and what you changed. When a check fails for a reason outside the branch, "
      "say so and change nothing. Wait for running checks before you judge them.";
  // Without a commit the sentence ends after the branches, and an empty list of checks has a
  // sentence of its own.
  model::PullStatus status;
  status.head = "topic";
  status.base = "main";
  EXPECT_EQ(github::failing_checks_prompt(tool7, status),
            "Look at the checks of https://github.com/acme/tool/pull/7, branch `topic` into `main`.\n\nGitHub reports "
            "no checks." + closing);
  status.commit = "1234567890";
  // A cancelled check is listed as failing and a queued one as still running; the successful one
  // is not mentioned. The workflow stands before the name only where there is one, and a check
  // without an address is just its name. Each list ends with a line break, which explains the two
  // empty lines before "Still running". The commit is cut to its first seven characters.
  status.checks = {{"a", "CI", CheckState::failure, "https://a", {}, {}, {}},
                   {"b", {}, CheckState::cancelled, {}, {}, {}, {}},
                   {"c", {}, CheckState::queued, {}, {}, {}, {}},
                   {"d", {}, CheckState::success, {}, {}, {}, {}}};
  EXPECT_EQ(github::failing_checks_prompt(tool7, status),
            "Look at the checks of https://github.com/acme/tool/pull/7, branch `topic` into `main`, commit "
            "`1234567`.\n\nFailing:\n\n- `CI / a`: https://a\n- `b`\n\n\nStill running:\n\n- `c`\n" + closing);
  // Neutral and skipped checks count as passing, so this makes 3 of 3.
  status.checks = {{"a", {}, CheckState::success, {}, {}, {}, {}},
                   {"b", {}, CheckState::neutral, {}, {}, {}, {}},
                   {"c", {}, CheckState::skipped, {}, {}, {}, {}}};
  EXPECT_NE(github::failing_checks_prompt(tool7, status).find("\n\nAll 3 checks pass." + closing), std::string::npos);
  // With a reason in place of a status, no branch or commit is known and the first sentence names
  // only the address. The reason goes in as it is, without a full stop added.
  EXPECT_EQ(github::failing_checks_prompt(tool7, std::string("gh did not answer in time")),
            "Look at the checks of https://github.com/acme/tool/pull/7.\n\nzenip could not read them: gh did not "
            "answer in time" + closing);
}

}  // namespace
}  // namespace zenip::testing
