// Comments on review pages over a real server: a review page that names its
// conversation turns a comment into a reply there (reopening it for an agent), and a
// pending comment stays pending on a branch review but is sent at once on a pull
// request's review.
#include <gtest/gtest.h>

#include <string>

#include "support/conversation_server.hpp"
#include "server/review_pages/review_pages.hpp"

namespace zenip::testing {
namespace {

json::value review_comment(std::string_view page, std::string_view author, bool pending = false) {
  return params({{"document", "d1"},
                 {"body", json::value(std::string("On ") + std::string(page))},
                 {"page", json::value(page)},
                 {"author", json::value(author)},
                 {"pending", pending}});
}

std::size_t reply_count(const json::value& thread) { return thread.at("replies").as_array().size(); }

TEST(ReviewPageComments, GoIntoTheReviewsConversationOrStandAlone) {
  ConversationServer server("conversations/reviews");
  EXPECT_EQ(text_at(server.call("comment.add", review_comment("index", "user")), "id"), "c1");

  json::value replied = server.call("comment.add", review_comment("pull", "user"));
  EXPECT_EQ(text_at(replied, "id"), "c1");
  ASSERT_EQ(reply_count(replied), 1u);
  EXPECT_EQ(text_at(replied.at("replies").as_array()[0], "body"), "On pull");

  struct Case {
    const char* page;
    bool pending;
    const char* id;
    const char* status;
  };
  const Case cases[] = {
      // A branch review keeps a pending comment pending, even with a conversation.
      {"branch", true, "c2", "pending"},
      // A pull request's review sends the pending comment at once.
      {"lone", true, "c3", "open"},
      // A conversation that waits for its review takes no reply: a new thread starts.
      {"waiting", false, "c4", "open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    json::value added = server.call("comment.add", review_comment(c.page, "user", c.pending));
    EXPECT_EQ(text_at(added, "id"), c.id);
    EXPECT_EQ(text_at(added, "status"), c.status);
  }
  json::value pending_pull = server.call("comment.add", review_comment("pull", "user", true));
  EXPECT_EQ(text_at(pending_pull, "id"), "c1");
  EXPECT_EQ(reply_count(pending_pull), 2u);
  // The replies used no thread number.
  EXPECT_EQ(text_at(server.call("comment.add", review_comment("index", "agent")), "id"), "c5");
}

TEST(ReviewPageComments, AnAgentsCommentReopensTheResolvedConversation) {
  ConversationServer server("conversations/reviews");
  server.call("comment.add", review_comment("index", "user"));
  server.call("comment.resolve", params({{"target", "c1"}}));
  json::value replied = server.call("comment.add", review_comment("pull", "agent"));
  EXPECT_EQ(text_at(replied, "id"), "c1");
  EXPECT_EQ(text_at(replied, "status"), "open");
  EXPECT_EQ(reply_count(replied), 1u);
}

TEST(ReviewPageComments, PropertiesAreReadByTheirFirstNameOnly) {
  using model::PropertyEntry;
  using Texts = std::vector<std::string>;
  struct Case {
    const char* name;
    std::vector<PropertyEntry> properties;
    std::optional<std::string> conversation;
  };
  const Case cases[] = {
      {"text", {{"Conversation", std::string(" c7 ")}}, "c7"},
      {"list takes its first item", {{"conversation", Texts{"c2", "c3"}}}, "c2"},
      {"empty list", {{"Conversation", Texts{}}}, std::nullopt},
      {"first of the name decides", {{"CONVERSATION", std::string("  ")}, {"Conversation", std::string("c9")}}, std::nullopt},
      {"longer name is another", {{"Conversations", std::string("c1")}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(server::page_property_text(c.properties, "Conversation"), c.conversation);
  }
  model::PageEntry page;
  page.properties = {{"Review", std::string("draft")}};
  EXPECT_FALSE(server::review_page_properties(page));
}

// A `Repo` under the home is the home joined with the rest, nothing further done to it:
// its ".." and a doubled "/" of HOME stay, where any other value is made absolute and
// cleaned.
TEST(ReviewPageProperties, ARepoUnderTheHomeIsTakenAsWritten) {
  struct Case {
    const char* home;  // nullptr: HOME unset
    const char* repo;
    const char* folder;
  };
  const Case cases[] = {
      {"/users/ann", "~/a/../b", "/users/ann/a/../b"},
      {"/users//ann", "~/src/tool", "/users//ann/src/tool"},
      {nullptr, "~/src/tool", "/books/notes/~/src/tool"},
      {"/users/ann", "../tool", "/books/tool"},
      {"/users/ann", "/srv/./tool", "/srv/tool"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.repo);
    ScopedEnv home("HOME", c.home);
    model::PageEntry page;
    page.path = "/books/notes/review.md";
    page.properties = {{"Review", std::string("branch")}, {"Repo", std::string(c.repo)}};
    auto review = server::review_page_properties(page);
    ASSERT_TRUE(review);
    ASSERT_TRUE(review->repo);
    EXPECT_EQ(review->repo->string(), c.folder);
  }
}

}  // namespace
}  // namespace zenip::testing
