// Moves between the pages of a book stand still as their pictures come late, in a real
// browser against a real `zenip server run`, at 1400x900, 1280x720, 1920x1080, 900x900
// and 390x844: a page chosen in the page list keeps its text where it was drawn, and a
// page gone back to stays at the block it was left at, its pictures (which name no size)
// each taking the room it took when last laid out in that browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

// A long page of ten sections, each a paragraph, a diagram, a picture and two
// paragraphs more; a picture stands right under the page's first paragraph too. No
// picture names its size.
std::string moves_page(const std::string& tag) {
  const std::string words =
      "The compiler reads each unit of the program, resolves its names against the scopes around them, "
      "and checks the types of every expression before it lowers the unit to its intermediate form.";
  std::string page = "# The " + tag + " pass\n\n" + words + "\n\n![The whole pass](pass-" + tag + "0.png)\n\n" + words + "\n\n";
  for (int section = 1; section <= 10; ++section) {
    const auto n = std::to_string(section);
    page += "## Section " + n + "\n\n" + words + " " + words + "\n\n```mermaid\nflowchart TD\n";
    for (int step = 0; step < 6; ++step) {
      page += "  " + tag + n + "s" + std::to_string(step) + "[Stage " + std::to_string(step) + "] --> " + tag + n + "s" +
              std::to_string(step + 1) + "[Stage " + std::to_string(step + 1) + "]\n";
    }
    page += "```\n\n![The pass](pass-" + tag + n + ".png)\n\n" + words + "\n\n" + words + "\n\n";
  }
  return page;
}

struct MovesBook {
  WebServer server;
  std::string books;

  MovesBook() {
    const auto folder = server.folder("guide");
    const auto wide = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "own_html" / "wide.png";
    for (const std::string tag : {"alpha", "beta"}) {
      zenip::testing::write_text(folder / (tag + ".md"), moves_page(tag));
      for (int picture = 0; picture <= 10; ++picture) {
        std::filesystem::copy_file(wide, folder / ("pass-" + tag + std::to_string(picture) + ".png"));
      }
    }
    for (std::size_t run = 0; run < window_sizes.size(); ++run) {
      books += (books.empty() ? "" : ",") + server.open(folder, "guide-" + std::to_string(run));
    }
  }

  json::value run(const std::string& part) {
    return run_browser_script("page_list_moves.mjs", {server.url, books, (build_folder() / "screenshots").string(), part});
  }
};

// Two pages; the second one's diagram stands far below its first screen, under a long
// text, and the page has no property yet (its quiet "Add property" under the title).
struct StillBook {
  WebServer server;
  std::string books;
  StillBook() {
    const auto folder = server.folder("still");
    zenip::testing::write_text(folder / "one.md", "---\norder: 1\n---\n# One\n\nThe page read first.\n");
    std::string two = "---\norder: 2\n---\n# Two\n\n";
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
      two += "The compiler reads each unit of the program and checks the types of every expression before it lowers "
             "the unit to its intermediate form, paragraph " +
             std::to_string(paragraph) + ".\n\n";
    }
    two += "```mermaid\nflowchart LR\n  read --> check --> lower\n```\n";
    zenip::testing::write_text(folder / "two.md", two);
    for (std::size_t run = 0; run < 3; ++run) {
      books += (books.empty() ? "" : ",") + server.open(folder, "still-" + std::to_string(run));
    }
  }
};

TEST(PageListMovesInTheBrowser, APageChosenInTheListChangesNothingOnScreenAsItsDiagramFarBelowIsDrawn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  StillBook book;
  // Where the page list is a drawer (900 px and a phone's), it folds away after the
  // choice, a change on screen of its own.
  const std::vector<std::string> beside(window_sizes.begin(), window_sizes.begin() + 3);
  expect_steps(run_browser_script("page_list_moves.mjs", {book.server.url, book.books, (build_folder() / "screenshots").string(), "still"}),
               each_size("still", beside, R"({"diagram_below":true,"unchanged":true})"));
}

TEST(PageListMovesInTheBrowser, APageReadBeforeAndChosenInTheListKeepsItsTextWhereItWasDrawnAsItsPicturesCome) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  MovesBook book;
  expect_steps(book.run("choose"), each_size("choose", window_sizes, R"({"pictures_late":true,"text_stood":true})"));
}

TEST(PageListMovesInTheBrowser, APageGoneBackToStaysAtTheBlockLeftAsItsPicturesCome) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  MovesBook book;
  expect_steps(book.run("back"),
               each_size("back", window_sizes, R"({"drawn_at_the_place":true,"kept_as_pictures_came":true,"shift":true})"));
}

}  // namespace
}  // namespace zenip::web::testing
