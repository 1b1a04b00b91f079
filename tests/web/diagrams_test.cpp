// Diagrams and pictures in a real browser against a real `zenip server run`: a broken
// Mermaid diagram with a front matter names the line `zenip validate` names, a diagram
// document on its own is asked nothing a diagram cannot answer, and an SVG
// picture, on a page or on its own, is edited and saved as a Mermaid diagram is, through
// the server's check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

std::filesystem::path screenshots() {
  auto shots = build_folder() / "screenshots";
  std::filesystem::create_directories(shots);
  return shots;
}

TEST(DiagramsInTheBrowser, ABrokenDiagramNamesTheLineValidateNames) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.folder("book");
  std::filesystem::create_directories(book_folder);
  // The diagram breaks on its third line below the front matter: line 11 of the page.
  zenip::testing::write_text(book_folder / "broken.md",
                             "# Broken\n\nText.\n\n```mermaid\n---\ntitle: Flow\n---\nflowchart TD\n  a --> b\n"
                             "  b --> ((((\n```\n");
  const std::string book = server.open(book_folder, "diagrams");

  process::Command validate;
  validate.argv = {ZENIP_BINARY, "--json", "validate", book_folder.string()};
  validate.env["ZENIP_HOME"] = server.home().string();
  validate.timeout = std::chrono::seconds(60);
  // It finds the diagram broken, which it reports as its failure, on standard error.
  const auto checked = process::run(validate);
  EXPECT_NE(checked.stderr_text.find(R"("page":"broken","line":11)"), std::string::npos) << checked.stdout_text << checked.stderr_text;

  auto seen = run_browser_script("diagram_error_lines.mjs", {server.url, book, screenshots().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"named_" + width, R"j({"where":" (line 6 of the diagram, line 11 of the page)","line":"6"})j"});
  }
  expect_steps(seen, expected);
}

// A flowchart with a step left blank and sized to nothing, labelled arrows to and from
// it (tests/fixtures/web/blank_step): the page draws it with all eight nodes.
TEST(DiagramsInTheBrowser, ABlankStepSizedToNothingIsDrawnWithEveryNode) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("bread");
  std::filesystem::copy(std::filesystem::path(ZENIP_FIXTURES_DIR) / "web" / "blank_step", book_folder);
  const std::string book = server.open(book_folder, "diagrams");
  auto seen = run_browser_script("blank_step.mjs", {server.url, book, screenshots().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"drawn_" + width, R"j({"state":"drawn","error":null,)j"
                                          R"j("nodes":["bake","cool","knead","mix","proof","shape","slice","wait"],)j"
                                          R"j("labelled":["on a rack","one hour","ten minutes","too wet"]})j"});
  }
  expect_steps(seen, expected);
}

// A click on a node of a drawn diagram, at each width a few times, on a long page the
// server draws in parts that ends in that diagram, the pager right below it (as on a
// book of architecture notes), opened by its address or reached from the page list: the
// pager stands below the drawn diagram, the node's centre is the node's own, and the
// click opens a conversation on it.
TEST(DiagramsInTheBrowser, AClickOnANodeOfALongPageOpensAConversationOnIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto book_folder = server.folder("notes");
  std::filesystem::create_directories(book_folder / "architecture");
  std::filesystem::create_directories(book_folder / "guide");
  const auto write = [&](const std::string& path, const std::string& text) { zenip::testing::write_text(book_folder / path, text); };
  std::string words;
  for (int i = 0; i < 20; ++i) {
    words += "The breaker counts the failures of a call in a window of time and opens once they pass a "
             "threshold; while open, calls fail at once instead of waiting on a service that does not answer.\n\n";
  }
  write("index.md", "---\norder: 1\n---\n# Overview\n\nNotes on how the service is built.\n");
  write("guide/start.md", "---\norder: 1\n---\n# Getting started\n\n" + words);
  write("architecture/chasm.md", "---\norder: 1\n---\n# CHASM\n\n" + words);
  write("architecture/circuit-breaker.md",
        "---\norder: 2\n---\n# Circuit breaker\n\n" + words +
            "```mermaid\nsequenceDiagram\n  participant Caller\n  participant Breaker\n  participant Service\n"
            "  Caller->>Breaker: call\n  Breaker->>Service: forward\n  Service-->>Breaker: failure\n"
            "  Breaker-->>Caller: fail fast\n```\n\n## States\n\n" + words +
            "```mermaid\nstateDiagram-v2\n  [*] --> Closed\n  Closed --> Open: too many failures\n"
            "  Open --> HalfOpen: timeout\n  HalfOpen --> Closed: success\n  HalfOpen --> Open: failure\n```\n\n"
            "## Readers\n\nWho reads what the breaker writes.\n\n"
            "```mermaid\nflowchart LR\n  Writer[Writer] --> Queue[(Queue)]\n  Queue --> Reader[Reader]\n"
            "  Reader --> Store[(Store)]\n  Reader -.-> Metrics\n```\n");
  write("architecture/history.md", "---\norder: 3\n---\n# History\n\n" + words);
  // A document for each run: where one run leaves its document is where it opens next.
  std::string books;
  for (int run = 0; run < 9; ++run) books += (books.empty() ? "" : ",") + server.open(book_folder, "notes-" + std::to_string(run));
  auto seen = run_browser_script("node_click.mjs", {server.url, books, screenshots().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    for (const std::string run : {"1", "2", "3"}) {
      expected.push_back({"node_" + width + "_" + run,
                          R"({"pager_below":true,"hit":true,"opened":"New conversation on node Reader","page":"architecture/circuit-breaker"})"});
    }
  }
  expect_steps(seen, expected);
}

// A diagram document opened on its own, reloaded, and reached from its book's tab asks
// for no page of a book, which a diagram answers with an error.
TEST(DiagramsInTheBrowser, ADiagramOnItsOwnIsAskedNothingOfABook) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.fixture_book();
  const std::string book = server.open(book_folder, "diagrams");
  const std::string diagram = server.open(book_folder / "flow.mmd", "diagrams");
  auto seen = run_browser_script("diagram_alone.mjs", {server.url, book, diagram, screenshots().string()});
  std::vector<StepSeen> expected;
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"alone_" + width, R"({"drawn":true,"refused":[]})"});
    expected.push_back({"from_the_book_" + width, R"({"drawn":true,"refused":[]})"});
  }
  expect_steps(seen, expected);
}

constexpr const char* picture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="40" viewBox="0 0 120 40">)"
    R"(<rect width="120" height="40" rx="6" fill="#4a7"/><text x="60" y="25" text-anchor="middle" fill="#fff">)"
    R"(picture</text></svg>)"
    "\n";

TEST(PicturesInTheBrowser, APictureIsEditedAndSavedAsADiagramIs) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  auto book_folder = server.folder("book");
  std::filesystem::create_directories(book_folder);
  zenip::testing::write_text(book_folder / "pictures.md", "# Pictures\n\nThe logo:\n\n![The logo](logo.svg)\n");
  zenip::testing::write_text(book_folder / "logo.svg", picture);
  const auto own = server.folder("badge.svg");
  zenip::testing::write_text(own, picture);
  const std::string book = server.open(book_folder, "pictures");
  const std::string badge = server.open(own, "pictures");

  auto seen = run_browser_script("picture_editing.mjs", {server.url, book, (book_folder / "logo.svg").string(), badge,
                                                         own.string(), screenshots().string()});
  std::vector<StepSeen> expected;
  const std::string edited =
      R"({"offered":"Edit picture","loaded":true,"refused":true,"unchanged":true,"saved":true,"inside":true})";
  for (const std::string width : {"1400", "900", "390"}) {
    expected.push_back({"on_a_page_" + width, edited});
    expected.push_back({"on_its_own_" + width, edited});
  }
  expect_steps(seen, expected);
}

}  // namespace
}  // namespace zenip::web::testing
