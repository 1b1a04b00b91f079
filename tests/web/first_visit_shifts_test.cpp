// What moves on a first visit in a new browser, in a real browser against a real
// `zenip server run` at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844, in a session
// with agents, a request waiting and a conversation: a heading reached by its address
// far down a long page drawn in parts, its pager at the foot, stands under the top bar
// and nothing of the page moves; pictures that name no size, coming after the text, keep
// the room they will take, and the heading keeps its place; the boxes beside the
// text, coming one after another, move nothing, and the conversations' button is pressed
// where it shows.
#include <gtest/gtest.h>

#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

std::string prose(int section, int paragraph) {
  return "Paragraph " + std::to_string(paragraph) + " of section " + std::to_string(section) +
         " tells what the reader meets here, with `inline code`, **bold words** and a [link to the figures](2-figures.md), "
         "long enough to wrap over several lines in a phone's narrow window and over two or three in a wide one, as the "
         "paragraphs of a guide written for people do when they explain a step and the reason for it.\n\n";
}

// A long page of twelve sections, drawn by the server in parts.
std::string guide() {
  std::string text = "# The guide\n\nThe opening words, a paragraph before the first section.\n\n";
  for (int section = 1; section <= 12; ++section) {
    text += "## Section " + std::to_string(section) + "\n\n";
    for (int paragraph = 0; paragraph < 4; ++paragraph) text += prose(section, paragraph);
    if (section % 3 == 0) text += "```rust\nfn main() {\n    println!(\"section " + std::to_string(section) + "\");\n}\n```\n\n";
  }
  return text;
}

// Pictures that name no size, above and below the heading "Pictures".
std::string figures() {
  std::string text = "# Figures\n\nThe figures of the guide.\n\n";
  const char* pictures[] = {"wide.png", "left.png", "map.png"};
  for (int part = 1; part <= 3; ++part) {
    text += "## Part " + std::to_string(part) + "\n\n" + prose(part, 0);
    text += "![figure " + std::to_string(part) + "](pictures/" + pictures[part - 1] + ")\n\n" + prose(part, 1);
  }
  text += "## Pictures\n\n" + prose(4, 0);
  for (int picture = 0; picture < 3; ++picture) text += std::string("![more](pictures/") + pictures[picture] + ")\n\n" + prose(4, picture + 1);
  text += "## After the pictures\n\n" + prose(5, 0) + prose(5, 1) + prose(5, 2);
  return text;
}

TEST(FirstVisitShiftsInTheBrowser, HeadingsPicturesAndTheBoxesStandStillOnAFirstVisit) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("guide");
  zenip::testing::write_text(folder / "index.md", "# Home\n\nWhere the reading starts.\n");
  zenip::testing::write_text(folder / "1-guide.md", guide());
  zenip::testing::write_text(folder / "2-figures.md", figures());
  zenip::testing::write_text(folder / "3-end.md", "# The end\n\nThe last page.\n");
  std::filesystem::create_directories(folder / "pictures");
  const auto fixtures = std::filesystem::path(ZENIP_FIXTURES_DIR) / "web";
  std::filesystem::copy_file(fixtures / "own_html" / "wide.png", folder / "pictures" / "wide.png");
  std::filesystem::copy_file(fixtures / "own_html" / "left.png", folder / "pictures" / "left.png");
  std::filesystem::copy_file(fixtures / "comments" / "book" / "map.png", folder / "pictures" / "map.png");
  const auto book = server.open(folder, "first");
  run_agent(server, {"attach", "--session", "first", "--agent", "first-lead", "--name", "lead", "--label", "Claude Code"});
  run_agent(server, {"attach", "--session", "first", "--name", "coder", "--parent", "lead"}, "w1:p1");
  run_agent(server, {"comment", "add", book, "Is paragraph 2 clear?", "--page", "1-guide", "--block", "section-1/2"});
  auto seen = run_browser_script("first_visit_shifts.mjs",
                                 {server.url, book, ZENIP_BINARY, server.home().string(), "w1:p1", (build_folder() / "screenshots").string()});
  SCOPED_TRACE(json::to_compact(seen));
  std::vector<StepSeen> cases;
  for (const auto& size : window_sizes) {
    cases.push_back({"heading_" + size, R"({"page_shift_small":true,"heading_under_bar":true,"heading_found":true,"next_found":true})"});
    cases.push_back({"pictures_" + size, R"({"page_shift_small":true,"place_kept":true,"heading_found":true})"});
    cases.push_back({"boxes_" + size, R"({"boxes_shift_small":true,"conversations_pressed":true})"});
  }
  expect_steps(seen, cases);
}

}  // namespace
}  // namespace zenip::web::testing
