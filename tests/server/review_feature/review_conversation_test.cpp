// The conversation of a branch review, through a real server, real git and the real
// command line: the first comment on lines of a review page that names no conversation
// starts one titled after the review and names it in the page's `Conversation`; the
// next comments on its lines are replies in it; the human's comment or reply on lines
// notes the branch's head as read (`Reviewed`), an agent's does not.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "review/review_fixture.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

class ReviewConversation : public ::testing::Test {
 protected:
  ReviewRepo repo;
  ConversationServer server;
  const json::value page = params({{"document", "d1"}, {"page", "review-feature-x"}});

  void SetUp() override {
    server.call("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())}}));
  }

  // `zenip comment add` by an agent, run in the repository.
  json::value agent_comment(const std::string& body, const std::string& lines,
                            const std::vector<std::string>& more = {}) {
    process::Command command;
    command.argv = {ZENIP_BINARY, "comment", "add", "d1", body, "--page", "review-feature-x",
                    "--file", "src/app.txt", "--lines", lines, "--side", "new"};
    command.argv.insert(command.argv.end(), more.begin(), more.end());
    command.env["ZENIP_HOME"] = server.home().string();
    command.env["HERDR_ENV"] = std::nullopt;
    command.env["HERDR_PANE_ID"] = std::nullopt;
    command.cwd = repo.repo;
    command.timeout = std::chrono::seconds(60);
    const process::Result result = process::run(command);
    EXPECT_EQ(result.exit_code, 0) << result.stdout_text << result.stderr_text;
    return json::parse(result.stdout_text);
  }

  // The human's comment on lines, as the review's line composer sends it.
  json::value human_comment(const std::string& body, std::uint32_t line,
                            const std::optional<std::string>& commit = std::nullopt) {
    json::object anchor{{"type", "source"}, {"start_line", line}, {"end_line", line}, {"side", "new"}};
    if (commit) anchor["commit"] = *commit;
    return server.call("comment.add",
                       params({{"document", "d1"},
                               {"page", "review-feature-x"},
                               {"body", json::value(body)},
                               {"author", "user"},
                               {"file", json::value((repo.repo / "src/app.txt").string())},
                               {"anchor", anchor}}));
  }

  json::value shown() { return server.call("review.show", page); }
  std::size_t thread_count() { return server.call("comment.list", params({{"document", "d1"}})).as_array().size(); }
};

TEST_F(ReviewConversation, TheFirstCommentOnLinesStartsTheReviewsConversationAndLaterOnesReplyInIt) {
  const json::value first = agent_comment("Why ten in words?", "10");
  EXPECT_EQ(text_at(first, "id"), "c1");
  EXPECT_EQ(text_at(first, "title"), "Review feature/x");
  EXPECT_EQ(text_at(shown(), "conversation"), "c1");
  EXPECT_FALSE(shown().as_object().contains("reviewed")) << shown();

  const json::value second = agent_comment("And line two?", "2");
  EXPECT_EQ(text_at(second, "id"), "c1");
  ASSERT_EQ(second.at("replies").as_array().size(), 1u) << second;
  EXPECT_EQ(text_at(second.at("replies").at(0), "body"), "And line two?");
  EXPECT_EQ(thread_count(), 1u);
  // An agent's comments leave the human's reading alone.
  EXPECT_FALSE(shown().as_object().contains("reviewed")) << shown();

  const json::value third = human_comment("Because it reads better", 10);
  EXPECT_EQ(text_at(third, "id"), "c1");
  EXPECT_EQ(third.at("replies").as_array().size(), 2u);
  EXPECT_EQ(thread_count(), 1u);
  EXPECT_EQ(text_at(shown(), "reviewed"), repo.head().substr(0, 7)) << shown();
}

TEST_F(ReviewConversation, TheHumansFirstCommentOnLinesMarksThemRead) {
  const json::value first = human_comment("Ten in words?", 10);
  EXPECT_EQ(text_at(first, "title"), "Review feature/x");
  const json::value review = shown();
  EXPECT_EQ(text_at(review, "conversation"), text_at(first, "id"));
  EXPECT_EQ(text_at(review, "reviewed"), repo.head().substr(0, 7)) << review;
}

// The excerpt of lines on the new side is the branch's, wherever the worktree stands:
// with the base checked out the file on disk holds the base's line 10, which the review
// does not show; with the branch checked out the disk is the new side.
TEST_F(ReviewConversation, NewSideLinesAreReadAtTheBranchWhileTheBaseIsCheckedOut) {
  const std::string branch = repo.head();
  sh(repo.repo, "git checkout -q main");
  const json::value added = agent_comment("Why ten in words?", "10", {"--excerpt"});
  const json::value& anchor = added.at("refs").at(0).at("anchor");
  EXPECT_EQ(text_at(anchor, "excerpt"), "line ten") << added;
  EXPECT_EQ(text_at(anchor, "commit"), branch) << added;
  const json::value diff = server.call("review.diff", page);
  ASSERT_EQ(diff.at("threads").as_array().size(), 1u) << diff;
  const json::value& place = diff.at("threads").at(0);
  EXPECT_EQ(place.at("start").to_number<int>(), 10) << place;
  EXPECT_FALSE(place.as_object().contains("outdated")) << place;

  // Back on the branch, with line 10 changed on disk and not committed: the new side is
  // the worktree's, its excerpt the disk's and no commit named.
  sh(repo.repo, "git checkout -q feature/x");
  write_text(repo.repo / "src/app.txt", numbered_lines(20, 10, "line TEN"));
  const json::value reply = agent_comment("And now?", "10");
  const json::value& worktree = reply.at("replies").at(0).at("refs").at(0).at("anchor");
  EXPECT_EQ(text_at(worktree, "excerpt"), "line TEN") << reply;
  EXPECT_FALSE(worktree.as_object().contains("commit")) << reply;
}

// A review across a fix commit, as the review's page is given it: the human's two
// comments at the branch's head, a commit that rewrites the first line and puts a line
// above the second, the agent's answer at the new head. The rewritten line is outdated
// at its written line; the other moved down one; the answer stands where it was written;
// the lines last read are the human's.
TEST_F(ReviewConversation, TheThreadsFollowTheirLinesAcrossAFixCommit) {
  const std::string before = repo.head();
  human_comment("Ten in words?", 10, before);
  human_comment("And twelve?", 12, before);
  write_text(repo.repo / "src/app.txt", "line 0\n" + numbered_lines(20, 10, "line TEN"));
  repo.commit(3, "fix");
  agent_comment("Now in capitals.", "11", {"--commit", repo.head()});
  const json::value diff = server.call("review.diff", page);
  EXPECT_EQ(text_at(diff.at("since"), "from"), before) << diff;
  std::vector<std::string> places;
  for (const auto& place : diff.at("threads").as_array()) {
    places.push_back(text_at(place, "part") + " " + std::to_string(place.at("start").to_number<int>()) +
                     (place.as_object().contains("outdated") ? " outdated" : ""));
  }
  EXPECT_EQ(places, (std::vector<std::string>{"commits 10 outdated", "commits 13", "commits 11"})) << diff;
}

TEST_F(ReviewConversation, ACommentWithoutLinesStartsNothing) {
  const json::value plain =
      server.call("comment.add", params({{"document", "d1"}, {"page", "review-feature-x"}, {"body", "Looks good"}}));
  EXPECT_FALSE(plain.as_object().contains("title")) << plain;
  EXPECT_FALSE(shown().as_object().contains("conversation")) << shown();
}

}  // namespace
}  // namespace zenip::testing
