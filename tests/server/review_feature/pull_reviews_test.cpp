// Reviews of a colleague's pull request against a real server: the gh stand-in names
// the pull request, the clone's origin is a bare repository behind a GitHub address,
// the pull request gets a worktree of its own (never the reviewer's branch of the
// same name), and marking it done tells the agent what to clean up.
#include <gtest/gtest.h>

#include "review/review_fixture.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

// The origin answers for github.com/acme/tool; pull request 7 is feature/x, onto main.
struct PullRepo : ReviewRepo {
  // The constructor works on what ReviewRepo has set up: it adds the pull request to the origin,
  // gives the clone a GitHub address, and then makes the reviewer's branch.
  PullRepo() {
    // One commit goes to two refs of the bare origin: refs/pull/7/head, where GitHub keeps the
    // head of pull request 7, and the branch topic, which is its head branch.
    sh(repo, "git push -q origin feature/x:refs/pull/7/head feature/x:refs/heads/topic");
    // With insteadOf, git puts the bare repository's path in place of the GitHub address when it
    // connects, while the clone's configuration still holds the GitHub text. So the server can
    // compare owner and name, and a fetch stays on this machine.
    sh(repo, "git config --global url." + origin.string() + ".insteadOf https://github.com/acme/tool.git");
    sh(repo, "git remote set-url origin https://github.com/acme/tool.git");
    // The reviewer's own branch of the head branch's name, elsewhere.
    sh(repo, "git worktree add -q -b topic " + (dir / "own-topic").string() + " main");
    // This commit sets the local topic apart from the pull request's head. A review that took the
    // reviewer's branch by its name would show mine.txt instead of the pull request's change.
    write_text(dir / "own-topic" / "mine.txt", "mine\n");
    sh(dir / "own-topic", "git add -A && git commit -q -m mine");
  }
};

std::map<std::string, std::string> gh_env(const std::filesystem::path& log) {
  return {{"PATH", std::string(ZENIP_FAKES_DIR) + "/review-gh:" + std::getenv("PATH")},
          {"ZENIP_PATH_ONLY", "1"},
          {"ZENIP_GH_LOG", log.string()},
          {"ZENIP_PULL_REFRESH_MS", "1000"}};
}

class PullReviews : public ::testing::Test {
 protected:
  // Declared before the server because members are initialized in this order and the server's
  // environment needs repo.dir for the log's path.
  PullRepo repo;
  ConversationServer server{"documents/book", gh_env(repo.dir / "gh.log")};

  // Takes a pull request in either form the tests use, the full link or acme/tool#7, and returns
  // the reply to a successful open. Tests of refusals call server.error themselves.
  json::value open_pull(std::string_view pr) {
    return server.call("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())}, {"pr", json::value(pr)}}));
  }
};

TEST_F(PullReviews, OpenMakesTheWorktreeAndReusesIt) {
  json::value first = open_pull("https://github.com/acme/tool/pull/7");
  // The folder and the branch are named after the number, not after the head branch topic, so they
  // cannot meet the reviewer's own topic.
  const auto worktree = repo.repo / ".claude" / "worktrees" / "pr-7";
  EXPECT_EQ(text_at(first, "worktree"), worktree.string());
  EXPECT_EQ(text_at(first, "branch"), "pr-7");
  EXPECT_EQ(text_at(first, "page"), "review-7-add-the-topic");
  // The title is quoted because a # after a space starts a comment in YAML: unquoted, it would end
  // at "Review". Repo names the worktree and not the clone, so later readings of the page go to
  // the pull request's checkout.
  EXPECT_EQ(read_text(text_at(first, "path")),
            "---\ntitle: \"Review #7 Add the topic\"\nReview: pull\nPR: https://github.com/acme/tool/pull/7\nRepo: " +
                worktree.string() + "\nBranch: pr-7\nBase: origin/main\n---\n\n# Review #7 Add the topic\n");
  // A branch of its own is needed here: topic is already checked out in own-topic, and git refuses
  // to check out one branch in two worktrees.
  EXPECT_EQ(sh(worktree, "git rev-parse --abbrev-ref HEAD"), "pr-7\n");
  // The whole log is compared, so opening made exactly one call of gh. The check stands before the
  // second open, which could add lines of its own.
  EXPECT_EQ(read_text(repo.dir / "gh.log"),
            "pr\tview\thttps://github.com/acme/tool/pull/7\t--json\tnumber,title,baseRefName,headRefName\n");

  // The short form names the same pull request. The worktree is shared, but the page is new: the
  // name is taken, so it gets the suffix -2.
  json::value second = open_pull("acme/tool#7");
  EXPECT_EQ(text_at(second, "worktree"), worktree.string());
  EXPECT_EQ(text_at(second, "page"), "review-7-add-the-topic-2");

  // This reads the first page, after the second open, and its pull request is given by the full
  // link.
  json::value diff = server.call("review.diff", params({{"document", "d1"}, {"page", "review-7-add-the-topic"}}));
  EXPECT_EQ(text_at(diff, "root"), worktree.string());
  EXPECT_EQ(json::to_compact(diff.at("pull")), R"({"number":7,"url":"https://github.com/acme/tool/pull/7"})");
}

TEST_F(PullReviews, GhFailuresAndForeignOriginsAreNamed) {
  struct Case {
    std::string pr;
    std::string message;
  };
  // The first text is refused by its form, before gh has anything to look up. The second is a
  // well-formed link, so the message carries the command that was run and then gh's own words.
  const std::vector<Case> cases = {
      {"nonsense", "nonsense is no link to a pull request"},
      {"https://github.com/acme/tool/pull/8",
       "gh pr view https://github.com/acme/tool/pull/8: GraphQL: Could not resolve to a PullRequest with the number "
       "of https://github.com/acme/tool/pull/8."},
  };
  for (const auto& c : cases) {
    auto error = server.error("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())}, {"pr", json::value(c.pr)}}));
    EXPECT_EQ(std::string(error.at("message").as_string()), c.message);
  }
  // The repository's name still agrees, tool, and just the owner differs. Comparing names without
  // owners would let this clone pass for acme/tool.
  sh(repo.repo, "git remote set-url origin https://github.com/fork/tool.git");
  auto error = server.error("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())},
                                                   {"pr", "https://github.com/acme/tool/pull/7"}}));
  EXPECT_EQ(std::string(error.at("message").as_string()),
            "the origin of " + repo.repo.string() +
                " is https://github.com/fork/tool.git, not acme/tool; name the clone of acme/tool with --repo");
}

TEST_F(PullReviews, NewCommitsOnGitHubReachTheWorktree) {
  open_pull("https://github.com/acme/tool/pull/7");
  auto page = params({{"document", "d1"}, {"page", "review-7-add-the-topic"}});
  // The count before the push: one commit over the base. Without it, the 2 below would not prove
  // that a commit arrived later.
  EXPECT_EQ(server.call("review.diff", page).at("commits").as_array().size(), 1u);
  // The author pushes one more commit to the pull request.
  sh(repo.repo, "git checkout -q -b more feature/x");
  write_text(repo.repo / "more.txt", "more\n");
  repo.commit(5, "second commit of the author");
  // The pull request's ref moves while topic on the origin stays at the first commit, so a refresh
  // that fetched the head branch by name would miss the new one. Checking out feature/x again
  // leaves the clone as it was.
  sh(repo.repo, "git push -q origin more:refs/pull/7/head && git checkout -q feature/x");
  // Kept outside the lambda so that the last count seen is still there for the final check, which
  // then reports it if the waiting ran out.
  std::size_t commits = 0;
  eventually([&] {  // a refresh at most every second, started by a reading that finds it due
    commits = server.call("review.diff", page).at("commits").as_array().size();
    return commits == 2;
  });
  EXPECT_EQ(commits, 2u);
}

TEST_F(PullReviews, DoneWritesTheDateAndTellsTheAgentOnce) {
  open_pull("https://github.com/acme/tool/pull/7");
  const auto worktree = repo.repo / ".claude" / "worktrees" / "pr-7";
  // The cursor is taken before the review is marked done, so the events read from it include the
  // one this call logs and leave out those of opening.
  const std::uint64_t since = server.call("status", nullptr).at("cursor").to_number<std::uint64_t>();
  json::value done = server.call("review.done", params({{"document", "d1"}, {"page", "review-7-add-the-topic"}}));
  EXPECT_EQ(json::to_compact(done), R"({"ok":true})");
  std::string page = read_text(server.book() / "review-7-add-the-topic.md");
  EXPECT_NE(page.find("Done: 2026-12-17\n"), std::string::npos) << page;
  // With a timeout of 0 the call does not wait: the event has to be in the log by the time
  // review.done has answered.
  json::value logged = server.call("events.wait", params({{"since", since}, {"timeout_ms", 0}, {"announce", false}}));
  std::vector<std::string> lines;
  // Other kinds of event may lie in the same stretch of the log, so the lines are picked by kind.
  // The size is asserted before lines[0] is read.
  for (const auto& event : logged.at("events").as_array()) {
    if (text_at(event, "kind") == "pull_review_done") lines.push_back(text_at(event, "line"));
  }
  ASSERT_EQ(lines.size(), 1u) << logged;
  // Both counts are 0 because nothing was done in the new worktree. The order of the clean-up
  // matters: git refuses to delete a branch that a worktree has checked out, so the worktree goes
  // first. The capital -D deletes the branch even when it is not merged.
  EXPECT_EQ(lines[0], "- review of page review-7-add-the-topic marked done: worktree " + worktree.string() +
                          ", 0 files changed, 0 commits not on GitHub. Clean up: `git worktree remove " +
                          worktree.string() + "` and `git branch -D pr-7`, then say so in the conversation.");

  // Taking the mark back works with an uncommitted file in the worktree too, and removes the whole
  // Done line rather than leaving it empty.
  write_text(worktree / "wip.txt", "wip\n");
  server.call("review.done", params({{"document", "d1"}, {"page", "review-7-add-the-topic"}, {"done", false}}));
  page = read_text(server.book() / "review-7-add-the-topic.md");
  EXPECT_EQ(page.find("Done:"), std::string::npos) << page;
}

TEST(PullReviewsWithoutGh, OpenSaysGhCouldNotBeStarted) {
  // A plain ReviewRepo, whose origin has no GitHub address. The expected message is still the one
  // about gh, so gh is started before the origin is compared.
  ReviewRepo repo;
  ConversationServer server{"documents/book", {{"PATH", "/usr/bin:/bin"}, {"ZENIP_PATH_ONLY", "1"}}};
  auto error = server.error("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())},
                                                   {"pr", "acme/tool#7"}}));
  // The system's reason comes with it, so the human knows gh is missing, not failing.
  EXPECT_EQ(std::string(error.at("message").as_string()), "gh could not be started: No such file or directory");
}

}  // namespace
}  // namespace zenip::testing
