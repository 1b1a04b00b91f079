// A code mark in a conversation's message stands on the line it marks, however the
// message is drawn, in a real browser against a real `zenip server run` at 1400x900,
// 1280x720, 1920x1080, 900x900 and 390x844: an agent's reply marks the second line of
// its code on a page whose own code block has marks too; opened from the page once it
// has loaded, and opened straight from the conversation's address, the mark's bar and
// its number stand on that line, and hovering or pressing the [1] of the text lights it.
#include <gtest/gtest.h>

#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(MessageCodeMarksInTheBrowser, AMarkInAMessageStandsOnItsLineHoweverTheMessageIsOpened) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("counting");
  zenip::testing::write_text(folder / "index.md", "# Home\n\nWhere the reading starts.\n");
  zenip::testing::write_text(folder / "count.md",
                             "# Counting\n\nThe sum is kept in one place [1], and returned [2].\n\n"
                             "```js marks=2,4\nfunction sum(xs) {\n  let total = 0;\n  for (const x of xs) total += x;\n"
                             "  return total;\n}\n```\n\nWhat follows the code.\n");
  const auto book = server.open(folder, "counting");
  // A conversation of its own for each look (c1 to c10): one opened once is drawn open
  // on the next load.
  for (int look = 1; look <= 10; ++look) {
    run_agent(server, {"comment", "add", book, "Where does the count start? (" + std::to_string(look) + ")", "--page", "count"});
    run_agent(server, {"comment", "reply", "c" + std::to_string(look),
                       "The total starts here [1].\n\n```js marks=2\nfunction count(xs) {\n  let seenInMessage = 0;\n"
                       "  for (const x of xs) seenInMessage += 1;\n  return seenInMessage;\n}\n```\n"});
  }
  auto seen = run_browser_script("message_code_marks.mjs", {server.url, book, (build_folder() / "screenshots").string()});
  SCOPED_TRACE(json::to_compact(seen));
  const std::string on_line =
      R"({"marks":[["1","2"]],"bar_on_line":true,"number_on_line":true,"lit_by_hover":true,"lit_by_press":true})";
  std::vector<StepSeen> cases = each_size("from_page", window_sizes, on_line);
  for (const auto& each : each_size("from_address", window_sizes, on_line)) cases.push_back(each);
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
