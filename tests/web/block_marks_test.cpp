// The conversation numbers and "+" buttons beside a page's blocks, in a real browser
// against a real `zenip server run`, at 1400x900, 1280x720, 1920x1080, 1000x800, 900x900
// and 390x844, with the conversations panel closed and, where it stands beside the page,
// open: on a page opened by its address, every block's number, brought into view with
// the wheel, stands beside its block where the pointer finds it, and a click there opens
// that block's own conversation; every "+" of a block inside a run of the page's own
// HTML stands beside that block, where the pointer finds it, and starts a conversation
// on it. A short page; a long one with diagrams and a <div> around paragraphs, which
// the server draws in parts the browser lays out near the view, whose first text under
// the title stays where it stands without its block's number; and one with a <div>, a
// <details> and a <blockquote> around paragraphs. Screenshots go to build/screenshots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

struct MarkedPage {
  std::string page;
  std::vector<std::string> commented;  // blocks with a conversation, "About <block>."
  std::vector<std::string> in_runs;    // blocks inside runs of the page's own HTML
};

std::string comma_joined(const std::vector<std::string>& items) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

// The book: a short page, a long one and one of HTML runs.
void write_marked_book(const std::filesystem::path& folder) {
  zenip::testing::write_text(folder / "index.md", "---\norder: 1\n---\n# Home\n\nThe short page's first paragraph.\n\nIts second paragraph.\n");
  // Forty sections of two paragraphs: every tenth from the third with a diagram, from
  // the sixth with a warning <div> of three paragraphs.
  std::string long_page = "---\norder: 2\n---\n# Long guide\n\n";
  for (int section = 1; section <= 40; ++section) {
    const auto n = std::to_string(section);
    long_page += "## Section " + n + "\n\nParagraph " + n + " of the guide, with words enough to wrap across the column of text at every width.\n\n" +
                 "Second paragraph of section " + n + ", also long enough to wrap over more than one line in a narrow window.\n\n";
    if (section % 10 == 3) long_page += "```mermaid\nflowchart LR\n  A" + n + "[Lexer] --> B" + n + "[Parser] --> C" + n + "[Checker]\n```\n\n";
    if (section % 10 == 6) {
      long_page += "<div class=\"warning\">\n\nWarning one of section " + n + ".\n\nWarning two of section " + n +
                   ".\n\nWarning three of section " + n + ".\n\n</div>\n\n";
    }
  }
  zenip::testing::write_text(folder / "long.md", long_page);
  zenip::testing::write_text(folder / "notes.md",
                             "---\norder: 3\n---\n# Notes\n\nA paragraph before the HTML.\n\n"
                             "<div class=\"warning\">\n\nWarning one: the build needs the toolchain.\n\nWarning two: the tests need a browser.\n\n"
                             "Warning three: the docs need a server.\n\n</div>\n\nBetween the runs.\n\n"
                             "<details open>\n<summary>More</summary>\n\nDetail one, said at some length.\n\nDetail two, said at some length.\n\n</details>\n\n"
                             "<blockquote>\n\nQuoted one.\n\nQuoted two.\n\n</blockquote>\n\nAfter the HTML.\n");
}

const std::vector<std::string> marked_sizes = {"1400x900", "1280x720", "1920x1080", "1000x800", "900x900", "390x844"};

void marks_stand_beside_their_blocks(const MarkedPage& page) {
  WebServer server;
  const auto folder = server.folder("guide");
  write_marked_book(folder);
  const std::string book = server.open(folder, "marks");
  for (const auto& block : page.commented) {
    run_agent(server, {"comment", "add", book, "About " + block + ".", "--page", page.page, "--block", block});
  }
  std::filesystem::create_directories(build_folder() / "screenshots");
  auto seen = run_browser_script("block_marks.mjs", {server.url, book, page.page, comma_joined(page.commented), comma_joined(page.in_runs),
                                                     (build_folder() / "screenshots").string()});
  // The long page's first block under the title has a conversation.
  const bool long_page = page.page == "long";
  const std::string expected = R"({"parts":)" + std::string(long_page ? "true" : "false") + R"(,"first_kept":)" +
                               (long_page ? "true" : "null") + R"(,"panel":true,"not_beside":[],"covered":[],"not_opened":[],)"
                               R"("plus_not_beside":[],"plus_covered":[],"plus_not_started":[]})";
  std::vector<StepSeen> cases;
  for (const auto& size : marked_sizes) {
    cases.push_back({page.page + "_" + size + "_closed", expected});
    // Narrower the panel is a sheet over the whole window.
    if (size != "390x844") cases.push_back({page.page + "_" + size + "_open", expected});
  }
  expect_steps(seen, cases);
}

TEST(BlockMarksInTheBrowser, OnAShortPageEachNumberStandsBesideItsBlockAndOpensItsConversation) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  marks_stand_beside_their_blocks({"index", {"home/1", "home/2"}, {}});
}

// Drawn in parts, each of which draws nothing outside itself: a number beside the text
// stood outside its part, unseen and out of the pointer's reach. The number of the first
// block under the title gave that block's text back the margin the title's stands for.
TEST(BlockMarksInTheBrowser, OnALongPageInPartsEachNumberAndPlusStandsBesideItsBlock) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  marks_stand_beside_their_blocks({"long",
                                   {"section-1", "section-1/1", "section-3/3", "section-6/4", "section-6/5", "section-6/6", "section-23/3",
                                    "section-26/5", "section-30/1", "section-36/4", "section-36/6"},
                                   {"section-6/4", "section-6/5", "section-6/6", "section-36/4", "section-36/5", "section-36/6"}});
}

// A <div>, a <details> and a <blockquote> around paragraphs: each paragraph's number and
// "+" stand at that paragraph, not all at the top of the run.
TEST(BlockMarksInTheBrowser, InRunsOfThePagesOwnHtmlEachBlockHasItsOwnNumberAndPlus) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  marks_stand_beside_their_blocks({"notes",
                                   {"notes/1", "notes/3", "notes/4", "notes/5", "notes/9", "notes/10", "notes/13"},
                                   {"notes/3", "notes/4", "notes/5", "notes/9", "notes/10", "notes/13", "notes/14"}});
}

}  // namespace
}  // namespace zenip::web::testing
