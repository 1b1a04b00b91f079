// `zenip search` against a real server: the words joined into one query, each snippet
// printed as one text with the matches between "**", the groups left out.
#include <gtest/gtest.h>

#include <string>

#include "cli/arms.hpp"
#include "cli/commands.hpp"
#include "support/conversation_server.hpp"

namespace zenip::testing {
namespace {

TEST(SearchCommand, SendsTheWordsAndPrintsSnippetsAsText) {
  cli::Search args;
  args.query = {"lost", "files"};
  EXPECT_EQ(json::to_compact(cli::arms::search_params(args)),
            R"({"query":"lost files","session":null,"scope":null,"limit":10})");

  ConversationServer server("search/book");
  ServerProcess command(server.home(), {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}},
                        {"search", "rollback", "--scope", "pages"});
  ASSERT_EQ(command.wait_exit(), 0) << command.log();
  auto printed = json::parse(command.log());
  const auto& hit = printed.at("hits").at(0).as_object();
  EXPECT_EQ(hit.at("title"), "Rollback steps");
  EXPECT_FALSE(hit.contains("group"));
  EXPECT_EQ(hit.at("snippet"), "**Rollback** steps");
  EXPECT_EQ(printed.at("counts").at("pages"), 1);

  ServerProcess marked(server.home(), {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}},
                       {"search", "Shipping", "--scope", "pages", "--limit", "1"});
  ASSERT_EQ(marked.wait_exit(), 0) << marked.log();
  EXPECT_EQ(json::parse(marked.log()).at("hits").at(0).at("snippet"), "Intro paragraph about **shipping**.");
}

}  // namespace
}  // namespace zenip::testing
