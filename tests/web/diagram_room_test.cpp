// A page's diagrams keep the room they will take from its first frame, in a real browser
// opened cold against a real `zenip server run`, at 1400x900, 1280x720, 1920x1080,
// 900x900 and 390x844, Mermaid's script held back until the pages have taken the page
// over: the layout shift the browser reports while the diagrams are drawn stays low,
// read from the page's top and from a reading left half way down among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {


// Six parts, each a paragraph, a diagram of one kind or another and two paragraphs more.
std::string flows_page() {
  const std::string words =
      "A request waits in the queue of its endpoint until a worker takes it, and the caller learns how it ended "
      "from the operation's state, which the history keeps for as long as the namespace says.";
  const std::vector<std::string> diagrams = {
      "flowchart TD\n  a[Accepted] --> b[Queued]\n  b --> c[Taken by a worker]\n  c --> d{Answered?}\n  d -->|yes| e[Done]\n"
      "  d -->|no| f[Retried]\n  f --> b\n",
      "flowchart LR\n  caller[Caller] --> gate[Gateway]\n  gate --> one[Handler one]\n  gate --> two[Handler two]\n"
      "  gate --> three[Handler three]\n  one --> store[(History)]\n  two --> store\n  three --> store\n",
      "sequenceDiagram\n  participant C as Caller\n  participant S as Server\n  participant W as Worker\n"
      "  C->>S: start the operation\n  S->>W: dispatch the task\n  W-->>S: task taken\n  W->>S: complete\n"
      "  S-->>C: operation done\n  C->>S: read the result\n  S-->>C: result\n",
      "classDiagram\n  class Operation {\n    +String id\n    +State state\n    +start()\n    +cancel()\n  }\n"
      "  class Callback {\n    +String url\n    +send()\n  }\n  class Endpoint {\n    +String name\n  }\n"
      "  Operation --> Callback\n  Endpoint --> Operation\n",
      "flowchart TD\n  s[Start] --> a1[Read] & a2[Check] & a3[Plan]\n  a1 --> b[Join]\n  a2 --> b\n  a3 --> b\n"
      "  b --> c[Write]\n  c --> d[Push]\n  d --> e[Review]\n  e --> f[Merge]\n",
      "flowchart TD\n  x1[Open] --> x2[Edit]\n  x2 --> x3[Save]\n  x3 --> x4[Close]\n",
  };
  std::string page = "# Flows\n\nHow a request goes.\n\n";
  for (std::size_t part = 0; part < diagrams.size(); ++part) {
    // The first diagram stands right under its heading, the text under it in view.
    page += "## Part " + std::to_string(part) + "\n\n" + (part == 0 ? "" : words + "\n\n") + "```mermaid\n" + diagrams[part] + "```\n\n" +
            words + " " + words + "\n\n" + words + "\n\n";
  }
  return page;
}

struct Flows {
  WebServer server;
  std::string books;

  Flows() {
    const auto folder = server.folder("flows");
    zenip::testing::write_text(folder / "flows.md", flows_page());
    for (std::size_t run = 0; run < window_sizes.size(); ++run) {
      books += (books.empty() ? "" : ",") + server.open(folder, "flows-" + std::to_string(run));
    }
  }

  json::value run(const std::string& part) {
    return run_browser_script("diagram_room.mjs", {server.url, books, (build_folder() / "screenshots").string(), part});
  }
};

TEST(DiagramRoomInTheBrowser, APageOpenedColdHoldsStillAsItsDiagramsAreDrawn) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Flows flows;
  auto seen = flows.run("top");
  expect_steps(seen, each_size("top", window_sizes, R"({"still":true})"));
}

TEST(DiagramRoomInTheBrowser, AReaderLeftAmongTheDiagramsSeesNoTextPushedDown) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  Flows flows;
  auto seen = flows.run("placed");
  expect_steps(seen, each_size("placed", window_sizes, R"({"in_view":true,"kept":true,"still":true})"));
}

}  // namespace
}  // namespace zenip::web::testing
