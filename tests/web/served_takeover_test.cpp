// A long page the server drew into the HTML, taken over by the pages' own drawing in a
// real browser against a real `zenip server run`, at 1400, 900 and 390 px: the article
// keeps its text and its height, its pager stands from the first frame and the faces of
// the text loaded stay the same, so nothing of it comes or changes once the text has
// shown; its code is coloured in the first frame the pages' drawing shows; a block
// further down still has its comment button beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(ServedTakeoverInTheBrowser, TheLongPageKeepsItsTextPagerAndFacesOnceThePagesDrawIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("takeover");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "---\norder: 1\n---\n# Home\n\nWhere the reading starts.\n");
  // Long enough to be drawn in parts, of which the window shows the first.
  std::string long_page = "---\norder: 2\n---\n# Long\n\n";
  for (int section = 0; section < 16; ++section) {
    long_page += "## Part " + std::to_string(section) + "\n\n";
    for (int paragraph = 0; paragraph < 4; ++paragraph) {
      long_page += "A paragraph of the long page, long enough to wrap over more than one line in a narrow window, "
                   "with `code` and **bold** in it, number " + std::to_string(paragraph) + ".\n\n";
    }
    if (section % 3 == 1) long_page += "```python\ndef part():\n    return " + std::to_string(section) + "\n```\n\n";
    if (section % 3 == 2) long_page += "| a | b |\n|---|---|\n| " + std::to_string(section) + " | two |\n\n";
  }
  zenip::testing::write_text(book_folder / "long.md", long_page);
  zenip::testing::write_text(book_folder / "zed.md", "---\norder: 3\n---\n# Zed\n\nThe last page.\n");
  // A document for each width: the place where one width's step leaves its document is
  // where that document opens next, so a step sharing it would not open at the top.
  std::string books;
  for (const std::string width : {"1400", "900", "390"}) {
    books += (books.empty() ? "" : ",") + server.open(book_folder, "takeover-" + width);
  }

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("served_takeover.mjs", {server.url, books, "long", (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"as_served_" + width,
                     R"({"served_first":true,"drawn_last":true,"text_kept":true,"height_kept":true,"pager_from_first_frame":true,"faces_kept":true,"coloured_once_drawn":true,"comment_button":true})"});
  }
  expect_steps(seen, cases);
}

// A served page loaded again, its faces in the browser's cache: its text shows in them
// from the first frame that shows the page, never hidden a frame to wait for them.
TEST(ServedTakeoverInTheBrowser, AReloadShowsTheServedTextInItsFacesFromTheFirstFrame) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("reload-faces");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "---\norder: 1\n---\n# Home\n\nWhere the reading starts.\n");
  zenip::testing::write_text(book_folder / "page.md",
                             "---\norder: 2\n---\n# A page\n\nA paragraph with *italic* and `code` in it.\n\n"
                             "```python\ndef page():\n    return 1\n```\n");
  const auto book = server.open(book_folder, "reload-faces");
  auto seen = run_browser_script("served_reload_faces.mjs", {server.url, book, "page"});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    cases.push_back({"reload_" + width, R"({"hidden_once":false,"served":true,"faces":true})"});
  }
  expect_steps(seen, cases);
}

// A long page the server drew in parts, loaded again at a place in a later part or at
// the end of its first blocks: the parts the first frame lays out near the place are
// laid out with it in the first layout, not only once that layout has found them near
// the view (a second layout that held the first frame back).
TEST(ServedTakeoverInTheBrowser, AReloadToAPlaceInALongPageLaysOutThePartsBesideItInTheFirstLayout) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("reload-parts");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "---\norder: 1\n---\n# Home\n\nWhere the reading starts.\n");
  std::string long_page = "---\norder: 2\n---\n# Long\n\n";
  for (int section = 0; section < 40; ++section) {
    long_page += "## Part " + std::to_string(section) + "\n\n";
    for (int paragraph = 0; paragraph < 4; ++paragraph) {
      long_page += "A paragraph of the long page, long enough to wrap over more than one line in a narrow window, "
                   "with `code` and **bold** in it, number " + std::to_string(paragraph) + ".\n\n";
    }
  }
  zenip::testing::write_text(book_folder / "long.md", long_page);
  // A document for each step: a reading place is the document's.
  const std::vector<std::string> steps = {"later_1400", "later_900", "later_390", "first_1400"};
  std::string books;
  for (const auto& step : steps) books += (books.empty() ? "" : ",") + server.open(book_folder, "reload-parts-" + step);
  auto seen = run_browser_script("served_reload_parts.mjs", {server.url, books, "long"});
  std::vector<StepSeen> cases;
  for (const auto& step : steps) {
    cases.push_back({"reload_" + step, R"({"place_in_a_part":true,"laid_out_at_the_place":true,"laid_out_beside_it":true,"none_laid_out_after_the_first_layout":true})"});
  }
  expect_steps(seen, cases);
}

// The top bar's connection word on a page the server drew, at 1400 and 390 px: "live"
// from the first frame, so a reload whose greeting comes after that frame never shows
// another word; the channel asked for only once the first frame is on screen (on a load
// and a reload: the socket's asking and the greeting take nothing from that frame) and
// greeted before the page's first calls to the server leave; "connecting" once a page's
// channel has gone unanswered past the grace; the lost connection's notice when the
// channel is closed from the server's side, and "live" again once the pages' next
// channel is greeted.
TEST(ServedTakeoverInTheBrowser, TheConnectionWordSaysLiveFromTheFirstFrameAndConnectingOnlyWhenNoGreetingCame) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("connection-word");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "---\norder: 1\n---\n# Home\n\nWhere the reading starts.\n");
  zenip::testing::write_text(book_folder / "page.md", "---\norder: 2\n---\n# A page\n\nA paragraph.\n");
  const auto book = server.open(book_folder, "connection-word");
  auto seen = run_browser_script("served_connection_word.mjs", {server.url, book, "page"});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "390"}) {
    cases.push_back({"greeting_late_" + width, R"({"words":["live"]})"});
    cases.push_back({"channel_after_first_frame_" + width, R"({"load":{"sockets":[true],"calls":[true]},"reload":{"sockets":[true],"calls":[true]}})"});
    cases.push_back({"never_greeted_" + width, R"({"words":["live","connecting"]})"});
    cases.push_back({"closed_" + width, R"({"lost":"Disconnected from zenip, reconnecting…","again":"live","state":"connected"})"});
  }
  expect_steps(seen, cases);
}

// A page holding HTML of its own around its blocks, at 1400 and 390 px: a listing's tags
// around its code, a <div> and an open <details> around paragraphs, a <span> in a
// paragraph. The server draws it into the HTML (the pages' script held back, the page
// stands served), and the pages' drawing of it shows the very pixels and text, each
// block inside the same one; reloaded at a place inside the <div>, the served page
// stands there from its first frame. A page with pictures of another host is drawn by
// the server while the reader lets them load, and left to the pages once they are blocked.
TEST(ServedTakeoverInTheBrowser, APageWithHtmlOfItsOwnAroundItsBlocksIsServedAsThePagesDrawIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("own-html");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "index.md", "---\norder: 1\n---\n# Home\n\nWhere the reading starts.\n");
  // The <div> runs on below the window, for a place inside it.
  std::string more;
  for (int paragraph = 0; paragraph < 30; ++paragraph) more += "A paragraph of the note, number " + std::to_string(paragraph) + ".\n\n";
  zenip::testing::write_text(book_folder / "listing.md",
                             "---\norder: 2\n---\n# A listing\n\nA paragraph with <span class=\"x\">HTML of its own</span> in it.\n\n"
                             "<Listing number=\"1-1\" file-name=\"main.rs\" caption=\"The first program\">\n\n"
                             "```rust\nfn main() {\n    println!(\"Hello, world!\");\n}\n```\n\n</Listing>\n\n"
                             "<div class=\"note\">\n\nA paragraph in a div.\n\nAnother one, **bold**.\n\n" + more + "</div>\n\n"
                             "<details open>\n<summary>More</summary>\n\nText in the details.\n\n</details>\n\n"
                             "After the HTML.\n");
  zenip::testing::write_text(book_folder / "zed.md", "---\norder: 3\n---\n# Zed\n\nThe last page.\n");
  // A picture of another host (on loopback, never loaded here).
  zenip::testing::write_text(book_folder / "elsewhere.md",
                             "---\norder: 4\n---\n# Elsewhere\n\n![A dot](http://127.0.0.2:9/dot.png)\n\n<p align=\"center\"><img src=\"http://127.0.0.2:9/b.png\" alt=\"b\"></p>\n");
  const std::string book = server.open(book_folder, "own-html");

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("served_own_html.mjs", {server.url, book, "listing", "elsewhere", (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "390"}) {
    cases.push_back({"own_html_" + width, R"({"served":true,"drawn":true,"text_kept":true,"nesting_kept":true,"same_pixels":true})"});
  }
  cases.push_back({"reload_inside_html", R"({"left":true})"});
  cases.push_back({"picture_of_another_host", R"({"served_where_they_load":true,"served_where_blocked":false})"});
  expect_steps(seen, cases);
}

// A long book in `book_folder`: a home page and ten folders of thirty pages ("f0" to
// "f9"), each in the order written; `place` gives a page's file within its folder and
// its title. Its count of pages.
template <typename Place>
int write_long_book(const std::filesystem::path& book_folder, Place place) {
  zenip::testing::write_text(book_folder / "index.md", "---\norder: 1\n---\n# Home\n\nWhere the reading starts.\n");
  int rows = 1;
  for (int folder = 0; folder < 10; ++folder) {
    for (int at = 0; at < 30; ++at) {
      const auto [file, title] = place(folder, at);
      const auto path = book_folder / ("f" + std::to_string(folder)) / file;
      std::filesystem::create_directories(path.parent_path());
      zenip::testing::write_text(path, "---\norder: " + std::to_string(at + 1) + "\n---\n# " + title + "\n\nA page of the long book.\n");
      ++rows;
    }
  }
  return rows;
}

// The page list of a long book the server drew into the first page, at 1400, 900 and 390
// px: with the pages' script held back, the rows of the folders far from the open page
// are in the HTML but not built, and the list in view shows rows only, the open page's
// among them; beside the page, only the folders' runs the list shows are laid out (those
// drawn near the row that this window's list cannot show keep their room); the pages then
// draw the whole list without a pixel of it changing (beside the page at 1400 px; behind
// "Pages" in a narrow window, opened at the open page's row), and scrolled to its head by
// the reader it shows the rows drawn far, also when the reader scrolls it before the pages
// have drawn it; in a window taller than the server reckons with (1920×1080, 1400×2400),
// rows wherever it is in view, built from their text before the pages draw the list, and
// after.
// Without script every row stands built.
TEST(ServedTakeoverInTheBrowser, ALongBooksListBuildsTheRowsNearTheOpenPageAndThePagesDrawItWhole) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("long-list");
  // Ten folders of thirty pages, the last five of each a folder deeper.
  const int rows = write_long_book(book_folder, [](int folder, int at) {
    return std::pair{at < 25 ? "p" + std::to_string(at) + ".md" : "deeper/p" + std::to_string(at) + ".md",
                     "Folder " + std::to_string(folder) + " page " + std::to_string(at)};
  });
  const std::string book = server.open(book_folder, "long-list");

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("served_long_list.mjs",
                                 {server.url, book, "f6/p12", std::to_string(rows), (build_folder() / "screenshots").string()});
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    const std::string in_view = width == "1400" ? "true" : "\"folded away\"";
    // Beside the page (800 px high, the row of f6/p12 brought a third of the way down),
    // only f6's run is laid out: f5, ending fourteen rows above the row, and f7, beginning
    // just under the view, keep only their room.
    const std::string runs = width == "1400" ? R"({"shown_laid_out":true,"laid_out_unseen":[]})" : in_view;
    cases.push_back({"served_" + width, R"({"some_built":true,"every_row_served":true,"in_view":)" + in_view +
                                            R"(,"runs_laid_out_as_shown":)" + runs +
                                            R"(,"drawn_whole":true,"same_pixels":true,"head_when_scrolled":true})"});
  }
  cases.push_back({"touched_before_drawn", R"({"served":true,"bare_text":true,"every_row_built":true,"row_hooks":true,"row_at_foot":true})"});
  for (const std::string height : {"1080", "2400"}) {
    cases.push_back({"tall_window_" + height, R"({"served_in_view":true,"served_every_row":true,"served_runs_shown":true,"in_view":true})"});
  }
  cases.push_back({"without_script", R"({"every_row_built":true,"last_shown":true})"});
  expect_steps(seen, cases);
}

// A long book whose folders each hold, between their pages and a folder of twenty more,
// a folder of pages whose titles take two lines in the list: beside the page at
// 1400×800, the one in the open page's folder (above its row, out of the list's view) is
// held by the server as a run of its own, only its room in the list, and the pages keep
// that room when they draw the list: nothing in view moves, though its rows laid out
// would stand taller than the room.
TEST(ServedTakeoverInTheBrowser, AFolderHeldAboveTheOpenPagesRowKeepsItsRoomWhenThePagesDrawTheList) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("tall-rows");
  const int rows = write_long_book(book_folder, [](int folder, int at) {
    const std::string page = "Folder " + std::to_string(folder) + " page " + std::to_string(at);
    const std::string file = "p" + std::to_string(at) + ".md";
    if (at < 4) return std::pair{file, page};
    if (at < 10) return std::pair{"a-tall/" + file, page + " whose title takes two lines"};
    return std::pair{"b-more/" + file, page};
  });
  const std::string book = server.open(book_folder, "tall-rows");
  std::filesystem::create_directories(build_folder() / "screenshots" / "tall-rows");
  // f6/b-more/p28 stands 20 rows below the last of f6/a-tall.
  auto seen = run_browser_script("served_long_list.mjs", {server.url, book, "f6/b-more/p28", std::to_string(rows),
                                                          (build_folder() / "screenshots" / "tall-rows").string()});
  // In a narrow window the list is a drawer: folded away as served, drawn whole, opened at
  // the open page's row.
  std::vector<StepSeen> cases;
  for (const std::string width : {"1400", "900", "390"}) {
    const std::string shown = width == "1400" ? "true" : "\"folded away\"";
    const std::string runs = width == "1400" ? R"({"shown_laid_out":true,"laid_out_unseen":[]})" : shown;
    cases.push_back({"served_" + width, R"({"some_built":true,"every_row_served":true,"in_view":)" + shown + R"(,"runs_laid_out_as_shown":)" +
                                            runs + R"(,"drawn_whole":true,"same_pixels":true,"head_when_scrolled":true})"});
  }
  expect_steps(seen, cases);
}

// What stands around the page the server drew, at 1400, 900 and 390 px: with the pages'
// script kept from loading, the page list (folded behind "Pages" in a narrow window),
// the session's tabs (two books of one title told apart by their folders, the one read
// chosen), the theme switch, the book's buttons in the top bar, the page's contents and
// its code blocks, coloured, and the room of the columns beside the page stand as the
// pages draw them, and the top bar says "live", all of it in the room it has once a
// channel never greeted has turned the word to "connecting";
// with the script, none of them changes from the first frame to the page at rest, at
// rest they look as they did without it, and the page list the pages drew is the one
// the server drew, its folders' steps to come as its pages' are; its HTML is read whole
// while the greeting is held back, saying "live" meanwhile, and the page tells the server nothing for it. Loaded again, the
// session's row has its height before the first layout, and the root is written only
// where it changes.
TEST(ServedTakeoverInTheBrowser, TheTabsThemeSwitchContentsAndPageListStandFromTheFirstFrameAsThePagesDrawThem) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto first = server.folder("a") / "guide";
  const auto second = server.folder("b") / "guide";
  for (const auto& folder : {first, second}) {
    std::filesystem::create_directories(folder);
    zenip::testing::write_text(folder / "index.md", "---\norder: 1\n---\n# Home\n\nWhere the reading starts.\n");
  }
  zenip::testing::write_text(first / "setup.md",
                             "---\norder: 2\n---\n# Setting up\n\nWhat to do first.\n\n## Install\n\nThe program.\n\n"
                             "### From source\n\nBuild it.\n\n```rust\nfn main() { let s = \"a < b\"; }\n```\n\n"
                             "## Configure\n\nThe settings.\n\n```sh\necho \"$HOME\" # here\n```\n");
  // Folders in the page list, one inside another, and a title to escape.
  std::filesystem::create_directories(first / "reference" / "deep");
  zenip::testing::write_text(first / "reference" / "api.md", "---\norder: 3\n---\n# The calls & <answers>\n\nEach call.\n");
  zenip::testing::write_text(first / "reference" / "deep" / "inside.md", "---\norder: 4\n---\n# Inside\n\nDeeper.\n");
  const std::string book = server.open(first, "reading");
  server.open(second, "reading");

  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("served_chrome.mjs", {server.url, book, "setup", (build_folder() / "screenshots").string()});
  const std::string tabs = R"look("tabs":["reading","Guide · a (chosen)","Guide · b"],"theme":"☾ Dark theme")look";
  const std::string contents = R"look("contents":"Install (read) | From source | Configure")look";
  std::vector<StepSeen> cases;
  // The page list beside the page in a wide window, its folders open and the page read
  // marked; folded behind "Pages" in a narrow one.
  const std::string list =
      R"look(["Guide","Questions","No open questions","Conversations","No open conversations","Pages","Home","Setting up (open)",)look"
      R"look("Reference","The calls &","Deep","Inside"])look";
  for (const auto& [width, buttons, pages] :
       {std::tuple<std::string, std::string, std::string>{"1400", "[]", list}, {"900", R"(["Pages","On this page"])", R"("folded away")"},
        {"390", R"(["Pages","On this page"])", R"("folded away")"}}) {
    cases.push_back({"without_script_" + width,
                     "{\"page_list\":" + pages + "," + tabs + ",\"book_buttons\":" + buttons + "," + contents + ",\"code\":[\"coloured\",\"coloured\"],\"connection\":\"live\"}"});
    cases.push_back({"connecting_" + width, R"({"word":"connecting","same_room":true})"});
    cases.push_back({"taken_over_" + width,
                     R"({"served_first":true,"drawn_last":true,"unchanged":true,"as_without_script":true,"list_as_served":true,"folder_steps":["to come","to come"],"whole_before_greeting":true,"page_says":["presence"],"live_at_rest":"live"})"});
    cases.push_back({"reloaded_" + width, R"({"session_head_before_layout":true,"unchanged_rewrites":[]})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
