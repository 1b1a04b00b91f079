// An agent's `zenip page move` of the page the human reads, in a real browser against a
// real `zenip server run`: the open tab lists the page's conversation at its new address
// without a reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(MovedPageThreadsInTheBrowser, TheConversationFollowsThePageIntoTheOpenTab) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("book");
  std::filesystem::create_directories(book_folder / "design");
  zenip::testing::write_text(book_folder / "index.md", "# Book\n\nThe book.\n");
  zenip::testing::write_text(book_folder / "reader.md", "# Reader\n\nHow the reader works.\n");
  zenip::testing::write_text(book_folder / "design" / "parser.md", "# Parser\n\nHow the parser works.\n");
  const std::string book = server.open(book_folder, "moves");
  zenip::testing::LineClient client = zenip::testing::LineClient::to(server.home());
  client.call("comment.add", json::object{{"document", json::value(book)},
                                          {"body", "Does the reader stay?"},
                                          {"author", "user"},
                                          {"page", "reader"}});
  auto seen = run_browser_script("moved_page_threads.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  std::vector<StepSeen> cases;
  for (const auto& [width, key] : std::vector<std::pair<std::string, std::string>>{
           {"1400", "design/reader"}, {"900", "reader"}, {"390", "design/reader"}}) {
    const std::string listed = R"({"threads":["c1"],"none":false,"toggle":"Conversations 1 · 1 quiet"})";
    cases.push_back({"moved_" + width,
                     R"({"key":")" + key + R"(","address":true,"before":)" + listed + R"(,"after":)" + listed + "}"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
