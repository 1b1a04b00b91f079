// What an agent reads of a submitted branch review: the first line by verdict and
// summary, the count and how to answer, each comment with its place and up to six
// lines of its excerpt; nothing for an unknown conversation or summary message.
#include <gtest/gtest.h>

#include "server/review_feature/review_push_lines.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server {
namespace {

// Builds a reference to lines of src/app.cpp on the old side at a commit, the form with the most
// to print. Tests that need the new side or no commit change the result.
model::Reference source_reference(std::uint32_t from, std::uint32_t to, std::optional<std::string> excerpt) {
  model::AnchorSource source;
  source.start_line = from;
  source.end_line = to;
  source.side = model::Side::old_side;
  // Longer than seven characters, so that the shortening to 0123456 shows in the printed place.
  source.commit = "0123456789abcdef";
  source.excerpt = std::move(excerpt);
  model::Reference reference;
  reference.anchor = source;
  reference.file = model::FileRef{"/repo", "git", "src/app.cpp", std::nullopt};
  return reference;
}

class ReviewPushLines : public ::testing::Test {
 protected:
  // Declared before the state, whose file lies in this folder.
  zenip::testing::TempDir home;
  std::shared_ptr<ServerState> state = new_server_state(home / "state.json");

  // What lock_store returns lives until the end of this statement, so it is gone before a test
  // calls review_push_lines on the same state.
  void add(model::Comment thread) { state->lock_store()->comments.push_back(std::move(thread)); }

  void SetUp() override {
    model::Comment review;
    review.id = "c5";
    // The heading holds the verdict and the rest is the summary. The doubled spaces are there on
    // purpose: each run must come out as one space, "Tidy the parser."
    review.body = "**Request changes.**  Tidy   the parser.";
    model::Reply line_comment;
    line_comment.id = "r2";
    // The line break must become a space, since a comment's body is printed on the line of its
    // place.
    line_comment.body = "Why\nthis?";
    // Nine lines, a to i: six are printed and the other three are counted as "3 more lines". The
    // line break at the end makes no tenth line.
    line_comment.refs.push_back(source_reference(12, 12, "a\nb\nc\nd\ne\nf\ng\nh\ni\n"));
    review.replies.push_back(line_comment);
    model::Reply summary;
    summary.id = "r3";
    summary.body = "**Approve.**";
    review.replies.push_back(summary);
    add(review);
    // A thread without any reference, so its place is printed as "the page".
    model::Comment own;
    own.id = "c6";
    own.body = "Rename it.";
    add(own);
  }
};

TEST_F(ReviewPushLines, TheVerdictTheCountAndEachCommentWithItsPlace) {
  // This review's comments are replies in c5, so r2 stands in the list after the empty one for
  // separate threads. No summary message is named, so the summary comes from the body of c5
  // itself.
  model::BranchReviewSubmitted submitted{"review-x", model::Verdict::request_changes, "c5", {}, {"r2"}, std::nullopt,
                                         "fedcba9876543210", {}};
  EXPECT_EQ(review_push_lines(*state, submitted),
            "- c5 review of page review-x at fedcba9 submitted: Request changes. Summary: Tidy the parser.\n"
            "  1 comment on lines, all in c5. Answer there, each with a reference to its lines: `zenip comment reply "
            "c5 <answer> --file <file> --lines <lines> --side new|old --commit <sha>`:\n"
            "  - r2 file src/app.cpp, line 12 before the change at 0123456: Why this?\n"
            "      | a\n      | b\n      | c\n      | d\n      | e\n      | f\n      | … 3 more lines");

  // A summary that is only the verdict's heading says the verdict; comments in their own threads.
  model::BranchReviewSubmitted approved{"review-x", model::Verdict::approve, "c5", {"c6", "c404"}, {},
                                        "r3",       std::nullopt, {}};
  // The count comes from the two submitted ids, while c404, which is not in the store, gets no
  // line. With no commit given, the " at <commit>" part is left out.
  EXPECT_EQ(review_push_lines(*state, approved),
            "- c5 review of page review-x submitted: Approve. Summary: Approve.\n"
            "  2 comments on lines, answer each in its own thread:\n"
            "  - c6 the page: Rename it.");

  // Without a verdict and a summary message, the first line stops after the page's name: the body
  // of c5 is not printed although it has one.
  model::BranchReviewSubmitted plain{"review-x", std::nullopt, "c5", {}, {}, std::nullopt, std::nullopt, {}};
  EXPECT_EQ(review_push_lines(*state, plain), "- c5 review of page review-x:\n  No comments on lines.");
}

TEST_F(ReviewPushLines, NothingForAnUnknownConversationOrSummaryMessage) {
  EXPECT_FALSE(review_push_lines(*state, model::BranchReviewSubmitted{"p", std::nullopt, "c404", {}, {}, {}, {}, {}}));
  // The conversation exists but has no message r9. The result is then empty as a whole; it does
  // not fall back to the conversation's body.
  EXPECT_FALSE(review_push_lines(*state, model::BranchReviewSubmitted{"p", std::nullopt, "c5", {}, {}, "r9", {}, {}}));
  // An event of another type gives nothing, even though the c5 it names is in the store.
  EXPECT_FALSE(review_push_lines(*state, model::AgentDoneHere{"docs", "c5"}));
}

TEST(ReviewReferencePlace, LinesSidesCommitsAndWholeFiles) {
  model::Reference lines = source_reference(3, 5, std::nullopt);
  std::get<model::AnchorSource>(lines.anchor).side = model::Side::new_side;
  std::get<model::AnchorSource>(lines.anchor).commit.reset();
  EXPECT_EQ(review_reference_place(lines), "file src/app.cpp, lines 3-5");
  model::Reference whole = lines;
  // The file stays in the reference and just the anchor changes, so the place still names the
  // file.
  whole.anchor = model::AnchorDocument{};
  EXPECT_EQ(review_reference_place(whole), "file src/app.cpp, whole file");
}

}  // namespace
}  // namespace zenip::server
