// A long page the server drew in parts, with diagrams in many of its sections, read in
// a real browser opened cold against a real `zenip server run`, at 1400x900, 1280x720,
// 1920x1080, 900x900 and 390x844, Mermaid's script held back until the pages have taken
// the page over: a reading left part way down a diagram in a later part, and a heading
// right under a diagram in a later part reached by its address, stay where the served
// page showed them, and nothing the browser counts moves, from the page's start, as the
// pages take the page over and draw the diagrams above the place; a sequence diagram is
// drawn as tall as the room the served page gave it.
#include <gtest/gtest.h>

#include <string>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

std::string guide_prose(int section, int paragraph) {
  return "Paragraph " + std::to_string(paragraph) + " of section " + std::to_string(section) +
         " says how a request reaches the server and what the worker does with it, with `inline code`, "
         "**bold words** and a [link](index.md), long enough to wrap over several lines in a phone's narrow window "
         "and over two in a wide one, as the paragraphs of a guide do when they explain a step.\n\n";
}

// Sixteen sections of prose and code, a diagram in each but every fourth: a flowchart
// across with a decision, or a sequence of three messages between two actors (nine in
// the second section, three actors in the sixth), as real guides draw them.
std::string diagrams_page() {
  std::string text = "# Diagrams\n\nThe opening words.\n\n";
  for (int section = 1; section <= 16; ++section) {
    const std::string s = std::to_string(section);
    text += "## Section " + s + "\n\n" + guide_prose(section, 0) + guide_prose(section, 1);
    text += "```rust\nfn main() {\n    println!(\"section " + s + "\");\n}\n```\n\n" + guide_prose(section, 2);
    if (section % 4 == 0) {
      text += guide_prose(section, 3);
    } else if (section % 2 == 1) {
      text += "```mermaid\nflowchart LR\n  A" + s + "[Read the request] --> B" + s + "{Allowed}\n  B" + s + " -->|yes| C" + s +
              "[Run the task]\n  B" + s + " -->|no| D" + s + "[Refuse it]\n  C" + s + " --> E" + s + "[Answer]\n  D" + s + " --> E" + s +
              "\n```\n\n";
    } else {
      // Nine messages in the second section, a third actor in the sixth.
      std::string actors = "  participant Reader\n  participant Server\n";
      std::string more;
      if (section == 2) {
        for (int turn = 0; turn < 3; ++turn) more += "  Server-->>Reader: more\n  Reader->>Server: again\n";
      }
      if (section == 6) {
        actors += "  participant Worker\n";
        more = "  Server->>Worker: run\n";
      }
      text += "```mermaid\nsequenceDiagram\n" + actors +
              "  Reader->>Server: open the page\n  Server-->>Reader: the served page\n  Reader->>Server: the script\n" + more + "```\n\n";
    }
    text += "### After section " + s + "\n\n" + guide_prose(section, 4) + guide_prose(section, 5);
  }
  return text;
}

struct DiagramsInParts {
  WebServer server;
  std::string books;

  DiagramsInParts() {
    const auto folder = server.folder("diagrams");
    zenip::testing::write_text(folder / "index.md", "# Home\n\nWhere the reading starts.\n");
    zenip::testing::write_text(folder / "diagrams.md", diagrams_page());
    for (std::size_t run = 0; run < window_sizes.size(); ++run) {
      books += (books.empty() ? "" : ",") + server.open(folder, "diagrams-" + std::to_string(run));
    }
  }

  json::value run(const std::string& which, const std::string& block, const std::string& share, const std::string& heading) {
    return run_browser_script("diagrams_in_parts.mjs", {server.url, books, (build_folder() / "screenshots").string(), which, block, share, heading});
  }
};

TEST(DiagramsInPartsInTheBrowser, AReadingLeftInADiagramOfALaterPartHoldsStill) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  DiagramsInParts diagrams;
  auto seen = diagrams.run("reading", "section-11/4", "0.62", "");
  SCOPED_TRACE(json::to_compact(seen));
  expect_steps(seen, each_size("reading", window_sizes, R"({"in_view":true,"kept":true,"still":true,"sequence_room":true})"));
}

TEST(DiagramsInPartsInTheBrowser, AHeadingUnderADiagramOfALaterPartHoldsStill) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  DiagramsInParts diagrams;
  auto seen = diagrams.run("heading", "", "0", "after-section-13");
  SCOPED_TRACE(json::to_compact(seen));
  expect_steps(seen, each_size("heading", window_sizes, R"({"in_view":true,"kept":true,"still":true,"sequence_room":true})"));
}

}  // namespace
}  // namespace zenip::web::testing
