// The pending review on GitHub through the gh stand-in: found only when it is the
// viewer's, started at the commit once, comments on lines moved onto the file when
// GitHub cannot place the lines, answers in threads, counts, and the review threads
// read from GitHub's answer.
#include <gtest/gtest.h>

#include "core/error.hpp"
#include "core/record.hpp"
#include "github/gh_fixture.hpp"
#include "github/pending_review.hpp"
#include "github/review_threads.hpp"

namespace zenip::testing {
namespace {

const github::PullRef acme_tool7{"acme/tool", 7};

// True only when each part occurs somewhere in the call. The parts are searched for separately, so
// their order does not matter; arguments that must stand side by side are given as one part with
// the tabs between them.
bool logged(const std::string& call, std::initializer_list<std::string_view> parts) {
  for (auto part : parts) {
    if (call.find(part) == std::string::npos) return false;
  }
  return true;
}

TEST(PendingReview, StartedOnceAndLinesOutsideTheDiffGoOntoTheFile) {
  GhFixture gh;
  EXPECT_EQ(github::pending_comment_count(acme_tool7), std::nullopt);  // only another user's review
  github::ReviewPlace place{"src/app.kt", "  fun a()\n  fun b()  \n\n", 12, 15, model::Side::new_side};
  auto first = github::comment_on_lines(acme_tool7, "c0ffee", place, "Rename these.");
  EXPECT_EQ(first.review, "PRR_1");
  EXPECT_TRUE(first.on_file);
  EXPECT_EQ(first.node, "PRRC_1");
  auto calls = gh.calls();
  // One call came from the count above. The comment took the other four: look for the viewer's
  // review, start one, try the lines, then try again on the file.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_TRUE(logged(calls[1], {"viewer { login }", "\t-f\towner=acme\t-f\tname=tool\t-F\tnumber=7"}));
  EXPECT_TRUE(logged(calls[2], {"addPullRequestReview(", "\t-f\tpull=PR_7\t-f\tcommit=c0ffee"}));
  // GitHub's line is the last line of a range and startLine the first, so 12 to 15 is sent as
  // line=15 and startLine=12. The new side becomes RIGHT.
  EXPECT_TRUE(logged(calls[3], {"\t-f\treview=PRR_1\t-f\tpath=src/app.kt\t-f\tbody=Rename these.\t-F\tline=15\t-f\tside=RIGHT"
                                "\t-F\tstartLine=12\t-f\tstartSide=RIGHT"}));
  // The file comment has to say in words what the lost position said, so the body names the lines
  // and quotes them. Spaces and blank lines at the end of the quoted text are dropped, the indent
  // of its first line stays. In the log a line break of the body appears as a backslash and an n.
  EXPECT_TRUE(logged(calls[4], {"\t-f\tbody=Lines R12 to R15:\\n\\n```\\n  fun a()\\n  fun b()\\n```\\n\\nRename these.\t-f\t"
                                "subject=FILE"}));
  // The next comment finds the review and does not start another; one line sends no start.
  github::ReviewPlace one{"src/app.kt", std::nullopt, 7, 7, model::Side::old_side};
  // The commit differs on purpose: with a review already pending there is no start for it to go
  // into. The calls grow from 5 to 7, one to look for the review and one for the thread.
  auto second = github::comment_on_lines(acme_tool7, "other-commit", one, "Why?");
  EXPECT_EQ(second.review, "PRR_1");
  EXPECT_FALSE(second.on_file);
  calls = gh.calls();
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_TRUE(logged(calls[6], {"\t-F\tline=7\t-f\tside=LEFT"}));
  EXPECT_FALSE(logged(calls[6], {"startLine="}));
  // Both comments count, the one on the file and the one on the line. Having no review of one's
  // own was std::nullopt at the top of the test, not 0.
  EXPECT_EQ(github::pending_comment_count(acme_tool7), 2u);
  auto answer = github::reply_in_review_thread(acme_tool7, "c", "PRRT_9", "Agreed");
  EXPECT_EQ(answer.review, "PRR_1");
  EXPECT_TRUE(answer.url.starts_with("https://github.com/acme/tool/pull/7#discussion_r"));
  EXPECT_TRUE(logged(gh.calls().back(), {"\t-f\treview=PRR_1\t-f\tthread=PRRT_9\t-f\tbody=Agreed"}));
}

// A comment just posted is deleted by its node id, else found by its address among the
// review threads; an address GitHub does not list deletes nothing.
TEST(PendingReview, PostedCommentDeletedByNodeElseByAddress) {
  GhFixture gh;
  fs::write_file_atomic(gh.dir / "comment", "3\n");
  struct Case {
    std::optional<std::string> node;
    std::string url;
    bool deleted;
    std::string comment;  // the node id the delete names
  };
  // In the first case the node id alone decides: the comment is deleted though the address belongs
  // to no pull request. The other two have only the address, and the node id must come from the
  // matching thread comment.
  const std::vector<Case> cases = {
      {"PRRC_9", "https://elsewhere", true, "PRRC_9"},
      {std::nullopt, "https://github.com/acme/tool/pull/7#discussion_r2", true, "PRRC_2"},
      {std::nullopt, "https://github.com/acme/tool/pull/7#discussion_r8", false, ""},
  };
  for (const auto& c : cases) {
    // A record left by the case before would look like a delete of this one. On the first turn
    // there is no file, which remove accepts.
    std::filesystem::remove(gh.dir / "deleted");
    EXPECT_EQ(github::delete_posted_comment(acme_tool7, c.node, c.url), c.deleted) << c.url;
    EXPECT_EQ(fs::read_file_if_exists(gh.dir / "deleted").value_or(""), c.deleted ? c.comment + "\n" : "") << c.url;
  }
  // Once gh itself fails, the call must throw. Returning false would mean that GitHub does not
  // list the comment, which is a different answer.
  fs::write_file_atomic(gh.dir / "exit", "1");
  EXPECT_NE(message_of_call([] { github::delete_posted_comment(acme_tool7, "PRRC_1", ""); }), "(no error)");
}

TEST(PendingReview, FallbackLabelsAndBodies) {
  // Text of nothing but white space gives no code block. Equal start and end give the singular
  // "Line", and the old side gives the letter L.
  EXPECT_EQ(github::file_fallback_body({"f", "   \n", 7, 7, model::Side::old_side}, "b"), "Line L7:\n\nb");
  EXPECT_EQ(github::file_fallback_body({"f", "x", 3, 9, model::Side::new_side}, "b"), "Lines R3 to R9:\n\n```\nx\n```\n\nb");
  // Lines of a Markdown file can hold a fence: the block's own fence is longer.
  EXPECT_EQ(github::file_fallback_body({"f", "```sh\nls\n```", 2, 4, model::Side::new_side}, "b"),
            "Lines R2 to R4:\n\n````\n```sh\nls\n```\n````\n\nb");
}

TEST(PendingReview, OtherErrorsAndMissingAnswersAreTheirOwn) {
  GhFixture gh;
  struct Case {
    std::string answer;
    std::function<void()> call;
    std::string message;
  };
  github::ReviewPlace place{"src/app.kt", std::nullopt, 1, 2, model::Side::new_side};
  // The beginning of an answer, left open inside data for the case to close. It holds a pending
  // review by the viewer, because the reply first looks for one and would otherwise never reach
  // the message under test.
  const std::string viewer_review =
      R"({"data":{"viewer":{"login":"me"},"repository":{"pullRequest":{"id":"PR_7","reviews":{"nodes":[{"id":"R","author":{"login":"me"}}]}}},)";
  // The same answer serves whatever gh is asked, so in the first case the lookup of the review
  // already fails and GitHub's own message comes through. A null member and an empty data object
  // both count as no answer, and each function names what it did not get.
  const std::vector<Case> cases = {
      {R"({"errors":[{"message":"Resource not accessible by integration"}]})",
       [&] { github::comment_on_lines(acme_tool7, "c", place, "b"); }, "GitHub: Resource not accessible by integration"},
      {R"({"data":{"repository":{"pullRequest":null}}})", [&] { github::pending_review_of_pull(acme_tool7); },
       "GitHub knows no pull request https://github.com/acme/tool/pull/7"},
      {R"({"data":{"addPullRequestReview":null}})", [&] { github::start_pending_review(acme_tool7, "PR_7", "c"); },
       "GitHub started no pending review on https://github.com/acme/tool/pull/7"},
      {R"({"data":{}})", [&] { github::add_review_thread("R", place, "b", false); }, "GitHub took no comment on src/app.kt"},
      {viewer_review + R"("x":1}})", [&] { github::reply_in_review_thread(acme_tool7, "c", "T", "b"); },
       "GitHub took no answer in the thread"},
  };
  for (const auto& c : cases) {
    fs::write_file_atomic(gh.dir / "answer.json", c.answer);
    ScopedEnv answer("GH_ANSWER", (gh.dir / "answer.json").string());
    EXPECT_EQ(message_of_call(c.call), c.message) << c.answer;
  }
}

TEST(ReviewThreads, ReadFromGitHubsAnswer) {
  // Puts one comment with an id into each thread, since a thread without a readable comment is
  // read as none. Its null author is what becomes "ghost".
  const auto thread = [](const std::string& members) {
    return github::read_review_thread(json::parse(
        "{" + members + R"(,"comments":{"nodes":[{"id":"C1","author":null,"state":"PENDING","viewerDidAuthor":true}]}})"));
  };
  auto file = thread(R"("subjectType":"FILE","line":9,"isOutdated":true,"originalLine":4,"diffSide":"LEFT")");
  ASSERT_TRUE(file);
  EXPECT_EQ(json::to_compact(record::to_value(*file)),
            R"({"id":"","path":"","side":"old","start":0,"end":0,"original_start":4,"original_end":4,"on_file":true,)"
            R"("comments":[{"id":"C1","url":"","author":"ghost","body":"","created_at":"","pending":true,"mine":true}]})");
  // A null startLine means a single line, so start takes the value of line, 7. The original range
  // is read by itself and keeps its start of 5.
  auto one_line = thread(R"("id":"T","path":"a.txt","line":7,"startLine":null,"originalLine":6,"originalStartLine":5,"diffSide":"RIGHT")");
  EXPECT_EQ(one_line->start, 7u);
  EXPECT_EQ(one_line->end, 7u);
  EXPECT_EQ(one_line->original_start, 5u);
  EXPECT_EQ(one_line->side, model::Side::new_side);
  // Without a current line the startLine of 2 is not used either, and start stays 0.
  auto outdated = thread(R"("line":null,"isOutdated":true,"isResolved":true,"originalLine":3,"startLine":2)");
  EXPECT_EQ(outdated->start, 0u);
  EXPECT_TRUE(outdated->outdated);
  EXPECT_TRUE(outdated->resolved);
  // Eight members are the nine of the file thread without on_file: flags that are false are left
  // out of the record.
  auto range = thread(R"("line":9,"startLine":3,"diffSide":null)");
  EXPECT_EQ(record::to_value(*range).as_object().size(), 8u);
  // A comment that has no id is not read, and the thread is then left with none.
  EXPECT_EQ(github::read_review_thread(json::parse(R"({"comments":{"nodes":[{"url":"x"}]}})")), std::nullopt);
  // An author with an empty login keeps the empty name; only a null author was turned into "ghost"
  // above. The five members are those without pending and mine, both false here.
  auto plain = github::read_review_comment(json::parse(R"({"id":"C","author":{"login":""},"state":"SUBMITTED"})"));
  EXPECT_EQ(record::to_value(*plain).as_object().size(), 5u);
  EXPECT_EQ(plain->author, "");
}

TEST(ReviewThreads, FetchedThroughGh) {
  GhFixture gh;
  fs::write_file_atomic(gh.dir / "answer.json",
                        R"({"data":{"repository":{"pullRequest":{"reviewThreads":{"nodes":[)"
                        R"({"id":"T1","path":"a","line":2,"comments":{"nodes":[{"id":"C"}]}},{"id":"T2","comments":{"nodes":[]}}]}}}}})");
  ScopedEnv answer("GH_ANSWER", (gh.dir / "answer.json").string());
  auto threads = github::fetch_review_threads(acme_tool7);
  // T2 has an empty list of comments and is dropped.
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0].id, "T1");
  // The length stands for the whole text, so an edit that changes it has to change this number
  // too.
  EXPECT_EQ(github::review_threads_query().size(), 458u);
  fs::write_file_atomic(gh.dir / "answer.json", R"({"data":{"repository":null}})");
  // A missing repository gives an empty list here, whereas looking for the pending review of an
  // unknown pull request throws.
  EXPECT_TRUE(github::fetch_review_threads(acme_tool7).empty());
}

TEST(PendingReview, DocumentsHaveTheirLengths) {
  EXPECT_EQ(github::pending_review_query().size(), 273u);
  EXPECT_EQ(github::start_review_mutation().size(), 158u);
  EXPECT_EQ(github::add_thread_mutation().size(), 424u);
  EXPECT_EQ(github::reply_mutation().size(), 209u);
  EXPECT_EQ(github::delete_comment_mutation().size(), 106u);
}

}  // namespace
}  // namespace zenip::testing
