// The human asks the agent to rework a diagram and a picture edited by hand, in a real
// browser against a real `zenip server run` at 1400x900, 1280x720, 900 and 390 px: the
// editor saves the change first, then asks with the save's target keys and the words
// the human wrote for the agent, which open the request the agent is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ReworkInTheBrowser, TheHumansWordsReachTheAgentAfterTheSave) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("book");
  std::filesystem::create_directories(folder);
  zenip::testing::write_text(folder / "plan.md", "# Plan\n\nThe flow:\n\n```mermaid\ngraph TD\n  x --> z\n```\n");
  zenip::testing::write_text(folder / "pictures.md", "# Pictures\n\nThe logo:\n\n![The logo](logo.svg)\n");
  zenip::testing::write_text(folder / "logo.svg",
                             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"40\" viewBox=\"0 0 120 40\">"
                             "<rect width=\"120\" height=\"40\" fill=\"#4a7\"/></svg>\n");
  const std::string book = server.open(folder, "book");
  auto seen = run_browser_script("rework.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "1280", "900", "390"}) {
    for (const std::string kind : {"diagram", "picture"}) {
      expected.push_back({kind + "_" + width,
                          R"({"hit":true,"calls":["diagram.save","diagram.rework"],"same_target":true,"note":"Tidy the )" +
                              kind + " at " + width + R"(","asked":true})"});
    }
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
