// A link to a heading far down a long page, below what is drawn late (diagrams, a
// picture file, pictures, long coloured code), in a real browser against a real `zenip
// server run` at 1400x900, 1280x720, 900 and 390 px: reached by a link from another page
// and by its address in a fresh tab, the heading stands right under the top bar once all
// above it is drawn; a heading in a folded block (`<details>`) too, the block opened;
// also where the page the server drew stood at the heading already when the pages'
// script took it over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

std::string history_page() {
  std::string words;
  for (int i = 0; i < 6; ++i) {
    words += "A shard's history service keeps the events of each run and hands the tasks they make to the "
             "queues that carry them out, in the order the events were written.\n\n";
  }
  std::string code = "```cpp\n";
  for (int i = 0; i < 60; ++i) {
    code += "auto task_" + std::to_string(i) + " = queue.next(shard, /*wait=*/true);  // " + std::to_string(i) + "\n";
  }
  code += "```\n\n";
  std::string page = "# History service\n\n" + words;
  for (int section = 0; section < 5; ++section) {
    const auto n = std::to_string(section);
    // A tall diagram: a chain of steps, each below the one before.
    std::string chain = "```mermaid\nflowchart TD\n";
    for (int step = 0; step < 12; ++step) {
      chain += "  s" + n + "_" + std::to_string(step) + "[Step " + std::to_string(step) + "] --> s" + n + "_" +
               std::to_string(step + 1) + "[Step " + std::to_string(step + 1) + "]\n";
    }
    chain += "```\n\n";
    std::string sequence = "```mermaid\nsequenceDiagram\n  participant F as Frontend\n  participant H as History\n  participant M as Matching\n";
    for (int step = 0; step < 14; ++step) sequence += "  F->>H: record event " + std::to_string(step) + " of the run with a long message text\n  H-->>M: add task " + std::to_string(step) + "\n";
    sequence += "```\n\n";
    page += "## Part " + n + "\n\n" + words + sequence + chain + words + "![The flow](flow.svg)\n\n" +
            "![A wide view](wide.png)\n\n" + code;
  }
  // Right above the heading, what grows as it is drawn: a picture, then a tall diagram.
  page += "![A wide view](wide.png)\n\n```mermaid\nflowchart TD\n  subgraph transfer-task-queue [Transfer task queue]\n"
          "    q1[Enqueue] --> q2[Claim]\n  end\n  q2 --> q3[Move]\n  q3 --> q4[Ack]\n  q4 --> q5[Done]\n```\n\n" + code;
  // One heading in the open, one in a block folded as the page is drawn.
  page += "## Shard queues\n\nThe queues of a shard.\n\n" + words;
  page += "<details>\n<summary>The queues</summary>\n\n## Transfer task queue\n\nThe queue that moves a run's tasks to "
          "another shard.\n\n" + words + "</details>\n\n" + words + words;
  return page;
}

// The long page and the files it shows, beside the index each test writes.
void write_history_pictures(const std::filesystem::path& folder) {
  zenip::testing::write_text(folder / "history-service.md", "---\norder: 2\n---\n" + history_page());
  zenip::testing::write_text(
      folder / "flow.svg",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"400\" viewBox=\"0 0 600 400\">"
      "<rect width=\"600\" height=\"400\" fill=\"#4a7\"/></svg>\n");
  std::filesystem::copy_file(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "own_html" / "wide.png", folder / "wide.png");
}

TEST(HeadingLandingInTheBrowser, AHeadingFarDownStandsUnderTheTopBar) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("service");
  std::filesystem::create_directories(folder);
  zenip::testing::write_text(folder / "index.md",
                             "---\norder: 1\n---\n# Overview\n\nSee [the shard's queues](history-service.md#shard-queues) and "
                             "[the transfer queue](history-service.md#transfer-task-queue).\n");
  write_history_pictures(folder);
  std::string books;
  for (int run = 0; run < 16; ++run) books += (books.empty() ? "" : ",") + server.open(folder, "service-" + std::to_string(run));
  auto seen = run_browser_script("heading_landing.mjs", {server.url, books, (build_folder() / "screenshots").string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "1280", "900", "390"}) {
    for (const std::string heading : {"shard-queues", "transfer-task-queue"}) {
      for (const std::string way : {"link", "address"}) {
        expected.push_back({way + "_" + heading + "_" + width, R"({"under_the_bar":true,"hit":true})"});
      }
    }
  }
  expect_steps(seen, expected);
}

// The address opened with the pages' script held back until the page the server drew
// stands at the heading, as the browser's own going to the address's place leaves it:
// the pages' drawing of the page, which keeps the served page's room, finds the heading
// where it stands already, and the heading stays there while what is above it is drawn.
TEST(HeadingLandingInTheBrowser, AHeadingTheServedPageStoodAtStaysUnderTheTopBar) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("service");
  std::filesystem::create_directories(folder);
  zenip::testing::write_text(folder / "index.md", "---\norder: 1\n---\n# Overview\n\nThe history service.\n");
  write_history_pictures(folder);
  std::string books;
  for (int run = 0; run < 8; ++run) books += (books.empty() ? "" : ",") + server.open(folder, "service-" + std::to_string(run));
  auto seen = run_browser_script("heading_landing.mjs", {server.url, books, (build_folder() / "screenshots").string(), "held"});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "1280", "900", "390"}) {
    for (const std::string heading : {"shard-queues", "transfer-task-queue"}) {
      expected.push_back({"address_held_" + heading + "_" + width, R"({"under_the_bar":true,"hit":true})"});
    }
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
