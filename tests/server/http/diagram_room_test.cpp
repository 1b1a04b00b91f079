// The room the page the server draws keeps for a Mermaid diagram before the pages draw
// it, reckoned from the diagram's outline: its ranks, its messages, its classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "format/mermaid/mermaid.hpp"
#include "server/http/diagram_room.hpp"

namespace zenip::server::http {
namespace {

// Builds the entry the way these tests feed it to diagram_room: the outline is prepared from the
// very source stored beside it, so the two agree. Format, source and outline are the fields set
// here; the rest keep their defaults. A test that wants a mismatch changes a field afterwards, as
// the last test does with the format.
model::DiagramEntry mermaid(const std::string& source) {
  model::DiagramEntry entry;
  entry.format = "mermaid";
  entry.source = source;
  entry.outline = format::mermaid::prepare_mermaid(source);
  return entry;
}

// Compares rooms with one another instead of with fixed sizes, so it holds the direction of growth
// even when the measures themselves are tuned.
TEST(DiagramRoom, ARankMoreDownThePageIsTallerAndAcrossItWider) {
  // The labels are all three letters long, so the number of ranks is what sets the first two
  // diagrams apart; a longer text in the second could widen its box and upset the equal widths
  // expected below.
  const auto two = diagram_room(mermaid("flowchart TD\n  a[One] --> b[Two]\n"));
  const auto four = diagram_room(mermaid("flowchart TD\n  a[One] --> b[Two]\n  b --> c[Six]\n  c --> d[Ten]\n"));
  // The same four nodes and three edges as the one before, with the direction alone turned from TD
  // to LR.
  const auto across = diagram_room(mermaid("flowchart LR\n  a[One] --> b[Two]\n  b --> c[Six]\n  c --> d[Ten]\n"));
  // A room may be absent, and ASSERT leaves the test here in that case, before the dereferences
  // below.
  ASSERT_TRUE(two && four && across);
  EXPECT_GT(four->height, two->height);
  EXPECT_EQ(four->width, two->width);
  EXPECT_GT(across->width, across->height);
  EXPECT_LT(across->height, four->height);
}

// Both diagrams have the same two actors, so the height can differ by the messages alone. The
// measured sizes further down show the same growth: two one-line messages stand 299 high, three
// stand 341.
TEST(DiagramRoom, AMessageMoreIsTallerAndACycleStillEnds) {
  const auto one = diagram_room(mermaid("sequenceDiagram\n  A->>B: ask\n"));
  const auto three = diagram_room(mermaid("sequenceDiagram\n  A->>B: ask\n  B-->>A: answer\n  A->>B: thanks\n"));
  ASSERT_TRUE(one && three);
  EXPECT_GT(three->height, one->height);
  // The edge from c back to a closes a loop, so a ranking that simply followed edges would never
  // finish.
  const auto cycle = diagram_room(mermaid("flowchart TD\n  a --> b\n  b --> c\n  c --> a\n"));
  ASSERT_TRUE(cycle);
  // The closing edge must add no rank: a, b and c take three ranks with it or without it, so the
  // cycle is as high as the plain chain.
  EXPECT_EQ(cycle->height, diagram_room(mermaid("flowchart TD\n  a --> b\n  b --> c\n"))->height);
}

// Diagrams as guides draw them, each with the natural size (its SVG's viewBox) Chromium
// drew it at with the pages' Mermaid, in its sans-serif face: the room is that size
// within a few pixels either way.
struct Drawn {
  // Names the row in a failure's trace, since the loop runs them all in one test.
  const char* what;
  const char* source;
  int width;
  int height;
};

// Rows can be checked against each other. Down the page, plain one-line boxes in two, three and
// four ranks are 146, 236 and 326 high, so a rank more adds 90; two boxes side by side make 370
// wide and three make 572. Labels, wrapped texts, decisions and subgraphs then shift these
// figures, which is why they have rows of their own. The sizes are measurements, so a new row
// needs a diagram really drawn, not a number taken from diagram_room.
const std::vector<Drawn> drawn_sizes{
    {"across, with a decision and labelled edges",
     "flowchart LR\n  A1[Read the request] --> B1{Allowed}\n  B1 -->|yes| C1[Run the task]\n  B1 -->|no| D1[Refuse it]\n"
     "  C1 --> E1[Answer]\n  D1 --> E1\n",
     829, 182},
    {"down, with a decision, labels and an edge back up",
     "flowchart TD\n  A2[Start here] --> B2{Is it cached}\n  B2 -->|yes| C2[Serve the copy]\n  B2 -->|no, fetch it| D2[Fetch from origin]\n"
     "  D2 --> E2[Store it]\n  E2 --> C2\n",
     244, 581},
    {"two bare nodes", "graph TD\n  A3-->B3\n", 168, 146},
    {"two subgraphs", "flowchart TD\n  subgraph Client\n    A4[Browser] --> B4[Service worker]\n  end\n  subgraph Server\n"
     "    C4[Router] --> D4[Handler]\n  end\n  B4 --> C4\n",
     208, 470},
    {"long texts that wrap",
     "flowchart TD\n  A5[A node whose text is long enough that Mermaid wraps it over several lines in its box] --> B5[Short]\n"
     "  B5 --> C5[Another rather long label that goes on and on past the width of a box]\n",
     168, 380},
    {"a long chain across", "flowchart LR\n  A6[Parse] --> B6[Check] --> C6[Plan] --> D6[Build] --> E6[Test] --> F6[Ship] --> G6[Watch]\n", 1380, 56},
    {"labels across", "graph LR\n  A7[Write the page] -->|saves| B7[Watcher]\n  B7 -->|tells| C7[Server]\n  C7 -->|pushes| D7[Browser]\n", 942, 56},
    {"a diamond of boxes", "flowchart TD\n  A8[One] --> B8[Two]\n  A8 --> C8[Three]\n  A8 --> D8[Four]\n  B8 --> E8[Five]\n  C8 --> E8\n  D8 --> E8\n", 572, 236},
    {"a cycle back to the start", "flowchart TD\n  A9[Start] --> B9{Ready}\n  B9 -->|no| A9\n  B9 -->|yes| C9[Go]\n", 182, 410},
    {"a decision whose text wraps", "flowchart TD\n  A[Start] --> B{Is the request from a reader who has signed in}\n  B -->|yes| C[Go]\n", 230, 434},
    {"a label that wraps", "flowchart LR\n  A[Start] -->|a rather long label on this edge that wraps| B[End]\n", 567, 56},
    {"a wrapped node across", "flowchart LR\n  A[A node whose text is long enough that Mermaid wraps it] --> B[Short]\n", 370, 120},
    {"labels side by side", "flowchart TD\n  A[Start] --> B[Middle]\n  A --> C[Other]\n  B -->|one| D[End]\n  C -->|two| D\n", 370, 268},
    {"a class and its child",
     "classDiagram\n  class Animal {\n    +String name\n    +int age\n    +eat() void\n  }\n  class Dog {\n    +bark() void\n  }\n"
     "  Animal <|-- Dog\n",
     138, 309},
    {"a class and two bare ones",
     "classDiagram\n  class Store {\n    +open(path) Store\n    +read(key) Record\n    +write(key, record) void\n    +close() void\n  }\n"
     "  class Record\n  class Index\n  Store --> Record\n  Store --> Index\n",
     220, 303},
    {"classes with a labelled relation",
     "classDiagram\n  class Store {\n    +open(path: String, mode: OpenMode) Store\n    +read(key) Record\n  }\n  class Record {\n    +key\n  }\n"
     "  Store --> Record : reads\n",
     365, 317},
    {"three messages", "sequenceDiagram\n  participant Reader\n  participant Server\n  Reader->>Server: open the page\n"
     "  Server-->>Reader: the served page\n  Reader->>Server: the script\n",
     450, 341},
    {"a long message between two of three",
     "sequenceDiagram\n  participant A\n  participant B\n  participant C\n  A->>B: hello\n  B->>C: forward this message to the third one\n"
     "  C-->>A: done\n",
     785, 341},
    {"a long message", "sequenceDiagram\n  participant Reader\n  participant Server\n  Reader->>Server: a much longer message that goes on for quite a while\n"
     "  Server-->>Reader: ok\n",
     700, 299},
    {"a loop and a long actor's name",
     "sequenceDiagram\n  participant A as Alice the reader\n  participant B as Bob\n  A->>B: hi\n  loop every minute\n    B->>A: ping\n  end\n"
     "  B-->>A: bye\n",
     450, 396},
    {"an alt with an else", "sequenceDiagram\n  A->>B: ask\n  alt is fine\n    B-->>A: yes\n  else is not\n    B-->>A: no\n  end\n", 450, 441},
    {"notes beside the actors", "sequenceDiagram\n  autonumber\n  A->>+B: ask\n  B-->>-A: answer\n  Note right of B: thinks\n  Note left of A: waits\n",
     650, 391},
    {"subgraphs across", "flowchart LR\n  subgraph One\n    a[A] --> b[B]\n  end\n  subgraph Two\n    c[C] --> d[D]\n  end\n  b --> c\n", 894, 108},
    {"a chain with a cylinder", "flowchart LR\n  caller[Caller] --> gate[Gateway]\n  gate --> one[Handler one]\n  gate --> two[Handler two]\n"
     "  gate --> three[Handler three]\n  one --> store[(History)]\n  two --> store\n  three --> store\n",
     766, 236},
    {"nodes joined by &", "flowchart TD\n  s[Start] --> a1[Read] & a2[Check] & a3[Plan]\n  a1 --> b[Join]\n  a2 --> b\n  a3 --> b\n  b --> c[Write]\n", 572, 326},
    {"states with labelled transitions both ways", "stateDiagram-v2\n  [*] --> Idle\n  Idle --> Working: start\n  Working --> Idle: done\n  Working --> [*]\n",
     152, 282},
    {"states in a cycle", "stateDiagram-v2\n  [*] --> Still\n  Still --> Moving\n  Moving --> Still\n  Moving --> Crash\n  Crash --> [*]\n", 152, 340},
    {"shapes of their own", "flowchart TD\n  a([Stadium]) --> b((Circle))\n  b --> c(Round)\n  c --> d[[Sub]]\n  d --> e>Flag]\n", 188, 429},
    {"an edge past a rank", "flowchart TD\n  A[Start] --> B[Two]\n  B --> C[Three]\n  A --> C\n", 224, 236},
};

TEST(DiagramRoom, IsTheSizeTheDiagramIsDrawnAt) {
  for (const auto& each : drawn_sizes) {
    SCOPED_TRACE(each.what);
    const auto room = diagram_room(mermaid(each.source));
    // Ends the whole test at the first diagram without a room, while a size that is off below is
    // reported and the loop goes on.
    ASSERT_TRUE(room);
    // The limit is inclusive and the sides are judged apart: for the two bare nodes, 168 by 146,
    // widths from 162 to 174 and heights from 140 to 152 pass.
    EXPECT_LE(std::abs(room->width - each.width), 6) << room->width << " for " << each.width;
    EXPECT_LE(std::abs(room->height - each.height), 6) << room->height << " for " << each.height;
  }
}

// An SVG picture shown as a figure stands as an image of it would: its width and height,
// a side it leaves out from its viewBox, 300 by 150 where it tells neither; it shrinks
// with the column as far as it must.
TEST(DiagramRoom, AnSvgPictureTakesTheSizeItsImageWould) {
  struct Case {
    const char* what;
    const char* source;
    int width;
    int height;
  };
  // The sides an svg tells win over its viewBox, so the first case is 480 by 240 and not 960 by
  // 480. The stroke-width inside the second must not be taken for the picture's width. With a
  // width of 300 and a viewBox of 600 by 200, the height is 300 * 200 / 600 = 100. A viewBox alone
  // gives the proportion but not the size: the width falls back to 300, and the height is 300 *
  // 450 / 600 = 225. A percentage counts as no width told, which leaves 300 * 50 / 100 = 150.
  const std::vector<Case> cases = {
      {"both sides", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"240\" viewBox=\"0 0 960 480\"></svg>", 480, 240},
      {"in pixels, after a declaration", "<?xml version=\"1.0\"?>\n<svg width='120px' height='90px'><rect stroke-width=\"3\"/></svg>", 120, 90},
      {"its width and its viewBox", "<svg width=\"300\" viewBox=\"0,0,600,200\"></svg>", 300, 100},
      {"its viewBox alone", "<svg viewBox=\"0 0 600 450\"></svg>", 300, 225},
      {"no size", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", 300, 150},
      {"a relative width", "<svg width=\"100%\" viewBox=\"0 0 100 50\"></svg>", 300, 150},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    // No outline is set: the size has to come from the source text.
    model::DiagramEntry picture;
    picture.format = "svg";
    picture.source = each.source;
    const auto room = diagram_room(picture);
    ASSERT_TRUE(room);
    // Exact, unlike the drawn diagrams above, because these sizes follow by arithmetic from the
    // numbers in the tag and no text is measured.
    EXPECT_EQ(room->width, each.width);
    EXPECT_EQ(room->height, each.height);
    EXPECT_EQ(room->least_width, 0);
  }
}

// Having no room is a proper answer that callers must handle: a pie chart yields none even though
// its format is mermaid and its outline was prepared.
TEST(DiagramRoom, WhatTheOutlineDoesNotMeasureHasNone) {
  EXPECT_FALSE(diagram_room(mermaid("pie\n  \"a\" : 1\n")));
  auto picture = mermaid("flowchart TD\n  a --> b\n");
  // Source and outline stay those of a flowchart that would have a room, so this shows that the
  // format decides how an entry is measured.
  picture.format = "svg";
  // The source holds no svg tag, so the result is empty and not the 300 by 150 that a tag without
  // sizes gets.
  EXPECT_FALSE(diagram_room(picture));
}

}  // namespace
}  // namespace zenip::server::http
