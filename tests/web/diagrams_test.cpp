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
