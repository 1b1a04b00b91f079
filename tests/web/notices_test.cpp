// A conversation's notices in a real browser against a real `zenip server run`: each
// kind in its words and its place by time, at the three widths the pages are made for,
// and "Deliver anyway" only where a held reply still counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(NoticesInTheBrowser, EveryKindByItsTimeInItsWords) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("notices.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  // The permission lines end with the decision's time, in the browser's UTC and en-GB.
  const std::string shown = R"j({"shown":[
      "message Please look | claude forwarded this to tester",
      "joined: claude joined the session",
      "message First answer",
      "withheld: not delivered: agents went back and forth, waiting for you",
      "left: tester left the session",
      "message Thanks | Learned from your edit: Jason → JSON",
      "redirected: tester has left, this went to claude",
      "message Second answer | Agent waits for the e2e tests",
      "withheld: not delivered: agents went back and forth, waiting for you Deliver anyway [button]",
      "permission: You allowed claude Bash npm test · Yes · 17/12/2026, 10:03:10",
      "permission: You denied claude Bash npm test: not now · 17/12/2026, 10:03:15",
      "permission: Nobody decided, claude was denied Bash npm test · 17/12/2026, 10:03:20",
      "switched: You switched claude from opus to sonnet",
      "switched: claude changes to high effort after this turn",
      "stopped: lead stopped claude",
      "not_switched: Could not switch claude to Plan: the pane is busy"],"fits":true})j";
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) expected.push_back({"lines_" + width, shown});
  expected.push_back({"delivered", R"j({"released":"delivered by you","buttons":0})j"});
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
