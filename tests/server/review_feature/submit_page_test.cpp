// Submitting a branch review page against a real server and real git: the page's
// pending comments become one conversation (or replies of the page's conversation),
// opened by the verdict and summary, with one branch_review_submitted event; a pull
// request review is refused.
#include <gtest/gtest.h>

#include "core/fs.hpp"
#include "review/review_fixture.hpp"
#include "support/conversation_server.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

// Gives each test a fresh repository and server, with the branch's review opened in SetUp as page
// review-feature-x of document d1. Tests queue comments with pending(), send them with submit(),
// and check the outcome in the answer and in the event log, where a cursor taken before the submit
// keeps earlier events out. What has to stay unsent is looked up in the stored state file, which
// is written some time after the answer, so that check polls.
class SubmitPage : public ::testing::Test {
 protected:
  // Declared before the server and so destroyed after it: the review opened in SetUp points into
  // this repository while the server lives.
  ReviewRepo repo;
  ConversationServer server;
  json::value page = params({{"document", "d1"}, {"page", "review-feature-x"}});

  void SetUp() override { server.call("review.open", params({{"document", "d1"}, {"repo", json::value(repo.repo.string())}})); }
  // Returns the new comment's id, by which a test can choose it in "only" or look it up in the
  // state file.
  std::string pending(const std::string& body, const std::string& on_page = "review-feature-x") {
    auto added = server.call("comment.add", params({{"document", "d1"}, {"page", json::value(on_page)}, {"body", json::value(body)},
                                                   {"author", "user"}, {"pending", true}}));
    return text_at(added, "id");
  }
  // Take it after the comments are queued and right before the submit, or events_since also
  // returns what the setup logged.
  std::uint64_t cursor() { return server.call("status", nullptr).at("cursor").to_number<std::uint64_t>(); }
  std::vector<json::value> events_since(std::uint64_t since) {
    // With a zero timeout the call answers with what is logged already instead of waiting for
    // more.
    auto logged = server.call("events.wait", params({{"since", since}, {"timeout_ms", 0}, {"announce", false}}));
    std::vector<json::value> events;
    for (const auto& event : logged.at("events").as_array()) events.push_back(event);
    return events;
  }
  // The status state.json gives the conversation once the saver wrote it.
  std::string stored_status(const std::string& id, const std::string& wanted) {
    // Stays in place if the id is not found, so a failed expectation tells a missing conversation
    // from one with another status.
    std::string status = "(not stored)";
    // The file is read and parsed afresh on each try. The status seen last is returned even if the
    // wanted one never came, so the failure shows it.
    eventually([&] {
      if (auto text = fs::read_file_if_exists(server.home() / "state.json")) {
        const auto stored = json::parse(*text);
        for (const auto& thread : stored.at("comments").as_array()) {
          const auto* named = thread.is_object() ? thread.as_object().if_contains("id") : nullptr;
          if (!named || !named->is_string() || named->as_string() != id) continue;
          const auto* written = thread.as_object().if_contains("status");
          // A record without a status counts as open: {"id": "c1"} reads as "open".
          status = written ? std::string(written->as_string()) : std::string("open");
        }
      }
      return status == wanted;
    });
    return status;
  }
  json::value submit(std::initializer_list<std::pair<std::string_view, json::value>> more = {}) {
    // Works on a copy, so a verdict or summary given to one submit is not carried into the next.
    auto object = page.as_object();
    for (const auto& [key, value] : more) object[key] = value;
    return server.call("review.submit_page", object);
  }
};

TEST_F(SubmitPage, ThreePendingCommentsBecomeOneConversation) {
  const auto first = pending("one");
  pending("two");
  pending("three");
  // Sits on another page and must not be swept along: the answer has "one" as its body and two
  // replies, not three.
  const auto other = pending("elsewhere", "index");
  const auto since = cursor();
  auto thread = submit();
  EXPECT_EQ(text_at(thread, "title"), "Review feature/x");
  EXPECT_EQ(text_at(thread, "body"), "one");
  ASSERT_EQ(thread.at("replies").as_array().size(), 2u);
  EXPECT_EQ(text_at(thread.at("replies").at(1), "body"), "three");
  EXPECT_TRUE(text_at(thread, "url").ends_with("/d/d1/c/" + text_at(thread, "id")));
  EXPECT_FALSE(thread.as_object().contains("hint"));
  std::vector<std::string> kinds;
  json::value submitted;
  for (const auto& event : events_since(since)) {
    kinds.push_back(text_at(event, "kind"));
    if (kinds.back() == "branch_review_submitted") submitted = event;
  }
  // Stops here if the event is absent, since the checks below read its fields; the number of
  // events seen is printed.
  ASSERT_TRUE(submitted.is_object()) << kinds.size();
  // Each comment sent is logged as discarded in its pending form, three here; the one on "index"
  // adds none.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "comment_discarded"), 3);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "branch_review_submitted"), 1);
  const auto id = text_at(thread, "id");
  const auto replies = thread.at("replies").as_array();
  // The ids are in reading order, the conversation first and then its replies; comparing compact
  // text checks the order too.
  EXPECT_EQ(json::to_compact(submitted.at("messages")),
            json::to_compact(json::array{json::value(id), replies[0].at("id"), replies[1].at("id")}));
  EXPECT_EQ(text_at(submitted, "head"), repo.head());
  // submit() was called without a verdict, and the event says so with null instead of leaving the
  // key out.
  EXPECT_TRUE(submitted.at("verdict").is_null());
  auto shown = server.call("review.show", page);
  EXPECT_EQ(text_at(shown, "conversation"), id);
  // The comment on another page stays pending; nothing is left to send here.
  EXPECT_EQ(stored_status(other, "pending"), "pending");
  EXPECT_EQ(text_at(server.error("review.submit_page", page), "message"), "review-feature-x has no comments waiting to be sent");
  (void)first;
}

TEST_F(SubmitPage, AVerdictOpensTheConversationAndLaterOnesReplyInIt) {
  pending("one");
  auto thread = submit({{"verdict", "approve"}, {"summary", "  Fine  "}});
  // The verdict and trimmed summary take the opening body, so the comment "one" moves down to be
  // the first reply.
  EXPECT_EQ(text_at(thread, "body"), "**Approve.** Fine");
  EXPECT_EQ(thread.at("replies").as_array().size(), 1u);
  pending("two");
  const auto since = cursor();
  auto again = submit({{"verdict", "request_changes"}, {"summary", " "}});
  EXPECT_EQ(text_at(again, "id"), text_at(thread, "id"));
  const auto& replies = again.at("replies").as_array();
  // "one" from the first submit, then the second verdict, then "two": index 1 is the new verdict
  // message and index 2 the new comment.
  ASSERT_EQ(replies.size(), 3u);
  // A summary of blanks counts as none, leaving the verdict without a trailing space.
  EXPECT_EQ(text_at(replies[1], "body"), "**Request changes.**");
  EXPECT_EQ(text_at(replies[2], "body"), "two");
  for (const auto& event : events_since(since)) {
    if (text_at(event, "kind") != "branch_review_submitted") continue;
    EXPECT_EQ(text_at(event, "summary_message"), text_at(replies[1], "id"));
    EXPECT_EQ(text_at(event, "verdict"), "request_changes");
  }
}

TEST_F(SubmitPage, OnlyTheChosenAndNeverAPullReview) {
  const auto a = pending("a");
  const auto b = pending("b");
  // An empty "only" chooses nothing, which differs from leaving it out: the call is refused
  // although a and b are both waiting.
  EXPECT_EQ(text_at(server.error("review.submit_page", [&] {
                      auto object = page.as_object();
                      object["only"] = json::array();
                      return object;
                    }()),
                    "message"),
            "review-feature-x has no comments waiting to be sent");
  auto object = page.as_object();
  object["only"] = json::array{json::value(b)};
  auto thread = server.call("review.submit_page", object);
  // The chosen comment opens the conversation itself, as there is no verdict, and a is left
  // pending.
  EXPECT_EQ(text_at(thread, "body"), "b");
  EXPECT_EQ(stored_status(a, "pending"), "pending");
  // The page is written straight into the book folder; its front matter makes it a pull request's
  // review. It has no pending comments either, yet the refusal names the pull request, so that
  // check comes first.
  fs::write_file_atomic(server.book() / "pull.md", "---\nReview: pull\nPR: https://github.com/acme/tool/pull/7\nRepo: " +
                                                       repo.repo.string() + "\n---\n# Pull\n");
  EXPECT_EQ(text_at(server.error("review.submit_page", params({{"document", "d1"}, {"page", "pull"}})), "message"),
            "pull reviews a pull request; its verdict is given on GitHub");
}

}  // namespace
}  // namespace zenip::testing

namespace zenip::testing {
namespace {

TEST_F(SubmitPage, HandingBackCountsTheOpenConversations) {
  server.call("comment.add", params({{"document", "d1"}, {"body", "open one"}, {"author", "user"}}));
  pending("not counted while pending");
  const auto since = cursor();
  auto answer = server.call("review.submit", params({{"note", "all yours"}}));
  // Two comments exist, but the pending one is left out of the count, hence 1.
  EXPECT_EQ(json::to_compact(answer), R"({"open_comments":1})");
  auto events = events_since(since);
  // The log holds the hand-back and nothing else, so events[0] can be read directly.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(text_at(events[0], "kind"), "review_submitted");
  EXPECT_EQ(text_at(events[0], "note"), "all yours");
  auto unknown = server.error("review.submit", params({{"session", "nobody"}}));
  EXPECT_EQ(text_at(unknown, "code"), "not_found");
}

}  // namespace
}  // namespace zenip::testing
