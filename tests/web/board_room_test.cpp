// A board and its book's page list in a real browser against a real `zenip server run`,
// at 1400x900, 1280x720, 1920x1080, 900 and 390 px: a pinned page's star and its plan's
// ring stand side by side, and the list of every page of the board opens below the top
// bar, whose search and theme switch stay reachable.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(BoardRoomInTheBrowser, TheStarBesideTheRingAndEveryPageBelowTheTopBar) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book = server.folder("board-book");
  zenip::testing::write_text(book / "zenip.toml", "[page_list]\nprogress = true\n");
  zenip::testing::write_text(book / "index.md", "# Home\n\n- [x] one\n- [ ] two\n- [ ] three\n");
  zenip::testing::write_text(book / "board.md", "# Board\n\n```view\nfrom: folder work\nlayout: board\ngroup: Status\nlimit: 1\n```\n");
  zenip::testing::write_text(book / "work" / "one.md", "---\nStatus: 🔨 In progress\n---\n# One\n");
  zenip::testing::write_text(book / "work" / "two.md", "---\nStatus: 🔨 In progress\n---\n# Two\n");
  zenip::testing::write_text(book / "work" / "three.md", "---\nStatus: 🔨 In progress\n---\n# Three\n");
  const std::string id = server.open(book, "boards");
  auto seen = run_browser_script("board_room.mjs", {server.url, id, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "1280", "1920", "900", "390"}) {
    cases.push_back({"pinned_" + width, R"({"apart":true,"star_on_top":true,"ring_on_top":true,"ring_says":"1/3"})"});
    cases.push_back({"every_page_" + width, R"({"below_bar":true,"search":true,"theme":true,"close":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
