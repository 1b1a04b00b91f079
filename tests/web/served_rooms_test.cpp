// The room a page the server drew in parts keeps for what is not drawn yet, in a real
// browser opened cold (a new context: no heights kept from an earlier visit) against a
// real `zenip server run`, at 1400x900, 1280x720, 1920x1080, 900x900 and 390x844,
// Mermaid's script held back until the pages have taken the page over: each diagram, a
// flowchart across with labelled edges, one down with labels, an edge back up and a
// decision whose text wraps, subgraphs, boxes whose text wraps, classes and sequences
// with long messages, states, an SVG picture shown as a figure, once drawn stands as tall as the room the served page
// gave it; and each part of the page the browser had not laid out, laid out, stands about as tall as its room where the
// column is at its widest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

std::string prose(int section, int paragraph) {
  return "Paragraph " + std::to_string(paragraph) + " of section " + std::to_string(section) +
         " says how a request reaches the server and what the worker does with it, with `inline code`, "
         "**bold words** and a [link](index.md), long enough to wrap over several lines in a phone's narrow window "
         "and over two in a wide one, as the paragraphs of a guide do when they explain a step.\n\n";
}

// Diagrams as guides draw them.
const std::vector<std::string> diagrams = {
    "flowchart LR\n  A[Read the request] --> B{Allowed}\n  B -->|yes| C[Run the task]\n  B -->|no| D[Refuse it]\n  C "
    "--> E[Answer]\n"
    "  D --> E\n",
    "flowchart TD\n  A[Start here] --> B{Is it cached}\n  B -->|yes| C[Serve the copy]\n  B -->|no, fetch it| D[Fetch "
    "from origin]\n"
    "  D --> E[Store it]\n  E --> C\n",
    "flowchart TD\n  subgraph Client\n    A[Browser] --> B[Service worker]\n  end\n  subgraph Server\n    C[Router] "
    "--> D[Handler]\n"
    "  end\n  B --> C\n",
    "flowchart TD\n  A[A node whose text is long enough that Mermaid wraps it over several lines in its box] --> "
    "B[Short]\n"
    "  B --> C{Is the request from a reader who has signed in}\n  C -->|yes| D[Go]\n  C -->|no| A\n",
    "graph LR\n  A[Write the page] -->|saves| B[Watcher]\n  B -->|tells| C[Server]\n  C -->|pushes| D[Browser]\n  D "
    "--> E[Reader]\n",
    "classDiagram\n  class Store {\n    +open(path: String, mode: OpenMode) Store\n    +read(key) Record\n  }\n  class "
    "Record {\n"
    "    +key\n  }\n  class Index\n  Store --> Record : reads\n  Store --> Index\n",
    "sequenceDiagram\n  participant Reader\n  participant Server\n  participant Worker\n  Reader->>Server: open the "
    "page\n"
    "  Server->>Worker: forward this message to the worker that runs it\n  Worker-->>Server: done\n  Server-->>Reader: "
    "the served page\n",
    "flowchart TD\n  A[One] --> B[Two]\n  A --> C[Three]\n  B -->|left| D[Four]\n  C -->|right| D\n  D --> E[Five]\n",
    "stateDiagram-v2\n  [*] --> Idle\n  Idle --> Working: start\n  Working --> Idle: done\n  Working --> Failed: an "
    "error\n  Failed --> [*]\n",
};

// Sections of prose, code, a table and a list, a diagram in each.
std::string rooms_page() {
  std::string text = "# Rooms\n\nThe opening words.\n\n";
  for (std::size_t section = 0; section < diagrams.size() * 2; ++section) {
    const int s = static_cast<int>(section) + 1;
    text += "## Section " + std::to_string(s) + "\n\n" + prose(s, 0) + prose(s, 1);
    text += "```rust\nfn main() {\n    println!(\"section " + std::to_string(s) + "\");\n}\n```\n\n" + prose(s, 2);
    if (section % 3 == 1) {
      text += "| Name | Kind | Meaning |\n|---|---|---|\n";
      for (int row = 0; row < 4; ++row)
        text += "| `name_" + std::to_string(row) + "` | text | what the setting of this row is for |\n";
      text += "\n";
    }
    if (section % 4 == 3) text += "![The stack and the heap](pictures/memory.svg)\n\n";
    if (section % 3 == 2)
      text += "- the first point\n- a second point, a little longer than the first\n- the last point\n\n";
    text += "```mermaid\n" + diagrams[section % diagrams.size()] + "```\n\n";
    text += "### After section " + std::to_string(s) + "\n\n" + prose(s, 3) + prose(s, 4);
  }
  return text;
}

TEST(ServedRoomsInTheBrowser, EachDiagramAndPartTakesTheRoomTheServedPageKept) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  WebServer server;
  const auto folder = server.folder("rooms");
  zenip::testing::write_text(folder / "index.md", "# Home\n\nWhere the reading starts.\n");
  zenip::testing::write_text(folder / "rooms.md", rooms_page());
  std::filesystem::create_directories(folder / "pictures");
  zenip::testing::write_text(
      folder / "pictures" / "memory.svg",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"240\" viewBox=\"0 0 480 240\">"
      "<rect x=\"10\" y=\"10\" width=\"200\" height=\"220\" fill=\"#9cf\"/></svg>\n");
  std::string books;
  for (std::size_t run = 0; run < window_sizes.size(); ++run)
    books += (books.empty() ? "" : ",") + server.open(folder, "rooms-" + std::to_string(run));
  auto seen = run_browser_script("served_rooms.mjs", {server.url, books, (build_folder() / "screenshots").string()});
  SCOPED_TRACE(json::to_compact(seen));
  expect_steps(seen, each_size("rooms", window_sizes, R"({"parts":true,"diagrams":true,"part_rooms":true})"));
}

}  // namespace
}  // namespace zenip::web::testing
