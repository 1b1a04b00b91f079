// Waits on pull requests: gh's answer read into merged, approved and checks, the
// sentence each gives, and a running server that asks the stand-in gh on its first
// tick and records the merge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <fstream>
#include <thread>

#include "github/pull_state.hpp"
#include "server/waits_feature/met_conditions.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Feeds raw gh answers through read_pull_state and pull_condition_text without a server, then lets
// a running server do the same with a gh script found first on its PATH. met_text folds both steps
// into one optional: nothing while the condition is unmet, "unreadable" when the answer gives no
// state, otherwise the sentence. The server test needs its environment, repository and reply in
// place before start(), then polls the thread until the merge is recorded.
std::optional<std::string> met_text(model::PullUntil until, std::string_view answer) {
  auto state = github::read_pull_state(answer);
  if (!state) return "unreadable";
  return server::pull_condition_text(model::AwaitedPull{"o/r", 12, until}, *state);
}

TEST(PullConditions, GhAnswersGiveTheirSentences) {
  using model::PullUntil;
  const std::string checks_passed =
      R"({"statusCheckRollup":[{"status":"COMPLETED","conclusion":"SUCCESS"},{"state":"SUCCESS"}]})";
  // FAILURE and ERROR count as failed, SKIPPED and the two successes do not, so five entries give
  // "2 of the checks". Entries come in two shapes, one with status and conclusion, one with just
  // state, and both must be counted.
  const std::string two_failed =
      R"({"statusCheckRollup":[{"status":"COMPLETED","conclusion":"FAILURE"},{"state":"ERROR"},)"
      R"({"status":"COMPLETED","conclusion":"SUCCESS"},{"status":"COMPLETED","conclusion":"SKIPPED"},{"state":"SUCCESS"}]})";
  // One unfinished check keeps the condition unmet, although the other has passed.
  const std::string one_running =
      R"({"statusCheckRollup":[{"status":"COMPLETED","conclusion":"SUCCESS"},{"status":"IN_PROGRESS"}]})";
  struct Case {
    PullUntil until;
    std::string answer;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases{
      {PullUntil::merged, R"({"state":"MERGED","reviewDecision":""})", "#12 was merged"},
      {PullUntil::merged, R"({"state":"OPEN","reviewDecision":"APPROVED"})", std::nullopt},
      {PullUntil::approved, R"({"state":"OPEN","reviewDecision":"APPROVED"})", "#12 was approved"},
      {PullUntil::approved, R"({"state":"OPEN","reviewDecision":"REVIEW_REQUIRED"})", std::nullopt},
      {PullUntil::checks, checks_passed, "the checks of #12 passed"},
      {PullUntil::checks, two_failed, "2 of the checks of #12 failed"},
      {PullUntil::checks, one_running, std::nullopt},
      {PullUntil::checks, R"({"statusCheckRollup":[]})", std::nullopt},  // no checks meets nothing
      {PullUntil::checks, R"({"statusCheckRollup":"x"})", std::nullopt},
      {PullUntil::merged, "[1]", "unreadable"},
      {PullUntil::merged, "not json", "unreadable"},
  };
  for (const auto& c : cases) EXPECT_EQ(met_text(c.until, c.answer), c.text) << c.answer;
}

TEST(PullConditions, TheServerAsksGhAndRecordsTheMerge) {
  TempDir scratch;
  stdfs::create_directories(scratch.path() / "pulls");
  const std::string path = std::string(ZENIP_FAKES_DIR) + "/gh-pulls:" + std::getenv("PATH");
  ScopedEnv pulls("GH_PULLS", (scratch.path() / "pulls").string());
  ScopedEnv log("GH_LOG", (scratch.path() / "gh.log").string());
  ConversationServer server("documents/book", {{"PATH", path}});
  const stdfs::path repo = scratch.path() / "repo";
  stdfs::create_directories(repo);
  ASSERT_EQ(std::system(("cd '" + repo.string() + "' && git init -q -b main && git remote add origin "
                         "git@github.com:o/r.git").c_str()),
            0);
  server.call("comment.add", params({{"document", "d1"}, {"body", "Merge it?"}, {"author", "user"}}));
  // The order matters below: until[0] is pull 13 and until[1] is pull 12. Neither names a
  // repository, which has to come from the origin remote of cwd.
  server.call("comment.reply", params({{"comment", "c1"}, {"body", "waiting for the merge"},
                                       {"until", json::array{"pr 13 merged", "pr 12 merged"}},
                                       {"agent", json::object{{"cwd", repo.string()}}}}));
  write_text(scratch.path() / "pulls" / "12.json", R"({"state":"MERGED"})");
  // The first tick after a start asks GitHub: 13 fails in gh, 12 was merged.
  server.start();
  json::array until;
  // The tick runs in the server's own time, so the test polls. Each poll overwrites the outer
  // until, which leaves the last answer for the checks that follow.
  eventually([&] {
    json::value threads = server.call("comment.list", params({{"document", "d1"}}));
    until = threads.at(0).at("replies").at(0).at("until").as_array();
    return until[1].as_object().contains("met");
  });
  // 13 stands first in the list, so its failure must neither mark it met nor keep 12 from being
  // asked.
  EXPECT_FALSE(until[0].as_object().contains("met"));
  EXPECT_EQ(until[1].at("met"), "#12 was merged");
  const std::string calls = read_text(scratch.path() / "gh.log");
  EXPECT_NE(calls.find("pr view https://github.com/o/r/pull/13 --json state,reviewDecision,statusCheckRollup"),
            std::string::npos)
      << calls;
}

}  // namespace
}  // namespace zenip::testing
