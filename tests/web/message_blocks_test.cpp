// Live blocks in messages in a real browser against a real `zenip server run`: an
// embed written in a message shows the section it names under the message's text, and
// editing the block in place writes the new text into the message, shown again live.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/server_harness.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(MessageBlocksInTheBrowser, AnEmbedShowsAndIsEditedInPlace) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("message_blocks.mjs", {server.url, book});
  expect_steps(seen, {
      {"embed_in_a_message", R"j({"text":"Run the installer.","title":"Install","link":"/d/)j" + book + R"j(/p/guide/setup"})j"},
      {"edited_in_place", R"j({"text":"Open the book with zenip open.\nBack to the welcome page.",)j"
                          R"j("body":"Look here:\n\n```embed\nsrc: guide/setup.md#open\n```"})j"},
  });
}

// A Mermaid fence in a message is drawn in no box of its own: its source shows once, as
// the code it is, at every window size and after a reload.
TEST(MessageBlocksInTheBrowser, AMermaidFenceShowsItsSourceOnce) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const std::string book = server.open(server.fixture_book(), "fixture");
  auto client = zenip::testing::LineClient::to(server.home());
  const json::value added = client.call(
      "comment.add", json::object{{"document", json::value(book)},
                                  {"body", "The flow as it stands:\n\n```mermaid\nflowchart LR\n  Draft --> Review\n```\n"},
                                  {"author", "user"},
                                  {"page", "index"}});
  const std::string thread(added.at_pointer("/result/id").as_string());
  const auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  auto seen = run_browser_script("message_mermaid.mjs", {server.url, book, thread, shots.string()});
  std::vector<StepSeen> cases;
  for (const char* size : {"1400x900", "1280x720", "1920x1080", "900x900", "390x844"}) {
    cases.push_back({std::string("mermaid_in_a_message_") + size,
                     R"({"first":{"sources":1,"as_code":true,"edit_boxes":0},"reloaded":{"sources":1,"as_code":true,"edit_boxes":0}})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
