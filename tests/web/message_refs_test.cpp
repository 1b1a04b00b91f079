// The numbers and places inside a conversation's messages, in a real browser against a
// real `zenip server run`, at the three widths the pages are made for: an excerpt of a
// file's lines drawn as the diff draws them, a `[n]` of the text going to its place,
// code marks numbered through the whole conversation, and `pick` on a block of a message
// and on a place in a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(MessageReferencesInTheBrowser, NumbersAndPlacesOfAConversation) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::TempDir scratch;
  WebServer server;
  auto book_folder = server.fixture_book();
  // A page with a picture, where the conversation stands.
  std::filesystem::copy_file(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "comments" / "pasted.png",
                             book_folder / "photo.png");
  std::ofstream(book_folder / "photos.md") << "# Photos\n\nThe place of the photo.\n\n![A photo](photo.png)\n";
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("message_refs.mjs", {server.url, book, ZENIP_BINARY, server.home().string(),
                                                      scratch.path().string(), (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"excerpt_" + width,
                        R"j([{"head":"[2] start.js:2-3","rows":[["","2"," ","const b = a + 1;"],["","3"," ","export { b };"]],"chip":false,"fits":true},)j"
                        R"j({"head":"[2] start.js:1 before the change","rows":[["1","","-","const a = 1;"]],"chip":false,"fits":true}])j"});
    expected.push_back({"marks_" + width, R"j([["agent","3","2"],["user","4","1"]])j"});
    expected.push_back({"pick_message_" + width,
                        R"j({"chip":"Agent's message · “It starts at [1], the lines are [2].”×","anchor":["message","c1",true,"It starts at [1], the lines are [2].","an agent"],"page":null})j"});
    expected.push_back({"pick_picture_" + width,
                        R"j({"chip":"Photos · a point of the picture×","stillPicking":false,"page":"photos","near":true,"marked":"photo-marked.png"})j"});
    expected.push_back({"number_link_" + width, R"j({"written":"[1]","excerptLink":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
