// The status line's label, its one action and an agent following along with `zenip
// wait`, also between two of its waits, in a real browser against a real `zenip server run`, at the three widths the
// pages are made for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(StatusActionsInTheBrowser, LabelFollowerAndSetButton) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "fixture");

  auto seen = run_browser_script("status_actions.mjs", {server.url, book, ZENIP_BINARY, server.home().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"no_agent_" + width, R"j({"label":"No agent","group":"quiet"})j"});
    expected.push_back({"between_waits_" + width, R"j({"shown":[]})j"});
    expected.push_back({"following_" + width, R"j({"group":"working","labels":0,"back":true})j"});
    expected.push_back({"set_button_" + width, R"j({"label":"Set Ready at )j" + width + R"j(","badge":"Ready at )j" + width + R"j(",)j"
                                               R"j("group":"needs","property":"Ready at )j" + width + R"j(",)j"
                                               R"j("line_after":"Sent to Agent: status of index became Ready at )j" + width + R"j(","fits":true})j"});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
