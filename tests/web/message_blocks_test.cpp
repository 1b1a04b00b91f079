// Live blocks in messages in a real browser against a real `zenip server run`: an
// embed written in a message shows the section it names under the message's text, and
// editing the block in place writes the new text into the message, shown again live.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace zenip::web::testing
