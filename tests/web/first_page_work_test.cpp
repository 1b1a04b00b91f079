// What the pages ask for and load around the first page of a tab, in a real browser
// against a real `zenip server run`, at 1400, 900 and 390 px: the pages beside it are
// fetched ahead, and its outside links looked up, only once it stands drawn with its
// diagram; its diagram's library is asked for beside the pages' script; no icon is
// asked for; and no face of the font packages but the Latin ones is loaded for a page
// of Latin text (the pages' own signs, in the top bar, the page list, the diagram's
// tools and the floating boxes, come from the system's fonts), its Latin face late too; the book's outline is
// asked for once, however late the pages' script comes, its conversations listed from
// the same answer, and what the page asks
// of the server and the pages' script only once its first frame is on screen; its
// picture is loaded once, for the server's drawing and the pages' alike, and none of the questions the
// pages' parts ask of the server as they start (the session, the status, the open
// questions) is asked twice at once, nor when the server tells of another book as the
// page starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(FirstPageWorkInTheBrowser, TheFirstPageAsksOnlyForWhatItNeedsUntilItIsAtRest) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  // No conversation statuses: the server's pass over them tells the pages, a while after
  // the comment below, that they moved, and the pages then read the book again for them,
  // as they should; on a slow machine that came as a page of a later step started.
  std::ofstream(server.home() / "config.toml") << "[flags]\nwait_conditions = false\n";
  const auto book_folder = server.folder("work");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "---\norder: 1\n---\n# Home\n\nWhere the reading starts.\n");
  zenip::testing::write_text(book_folder / "middle.md",
                             "---\norder: 2\n---\n# Middle\n\nThe page read first, with a diagram.\n\n"
                             "```mermaid\nflowchart LR\n  read --> write\n```\n\nAnd text after it, with [an outside link](https://docs.example.org/guide).\n\n"
                             "```rust\nfn main() { println!(\"<{}>\", 1); }\n```\n\n"
                             "![A dot](dot.png)\n");
  std::filesystem::copy_file(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "reading" / "dot.png", book_folder / "dot.png");
  zenip::testing::write_text(book_folder / "zed.md", "---\norder: 3\n---\n# Zed\n\nThe last page.\n");
  const std::string book = server.open(book_folder, "work");
  // Another book, where a comment is added while the page starts.
  const auto other_folder = server.folder("other");
  std::filesystem::create_directories(other_folder);
  zenip::testing::write_text(other_folder / "index.md", "# Elsewhere\n\nAnother book.\n");
  const std::string other = server.open(other_folder, "other");

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("first_page_work.mjs", {server.url, book, "middle", (build_folder() / "screenshots").string(), other});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"first_page_" + width, R"({"ahead":["index","zed"],"asked_once_at_rest":true,"links_looked_up_at_rest":true,"library_beside_script":true,"other_faces":[],"outline_asked":1,"asked_after_first_paint":true,"icon_asked":false,"picture_loaded":1,"asked_twice":[],"grammars_asked":[]})"});
  }
  // Its Latin face late, the page's Latin text loads none of the packages' faces.
  cases.push_back({"latin_face_late", R"({"other_faces":[]})"});
  // A comment in another book, heard while the page's text and outline are on their
  // way, changes nothing the page asks.
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"other_book_heard_" + width, R"({"outline_asked":1,"asked_twice":[]})"});
  }
  // Read from the page before it, the grammar of its code is asked for ahead, and the
  // move to it shows its code coloured at once, as the page opened alone colours it.
  cases.push_back({"next_page_grammar_ahead", R"({"grammar_asked":true,"coloured_in_first_frame":true,"coloured_as_alone":true})"});
  // A pages' script that comes six seconds late still takes the outline asked for early.
  cases.push_back({"late_script", R"({"outline_asked":1})"});
  // Nor one that comes after the page has stood a minute on its own.
  cases.push_back({"script_after_a_minute", R"({"outline_asked":1})"});
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
