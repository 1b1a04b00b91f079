/*
 * Runs flowchart text through the reader and compares the outline with expected nodes, edges and
 * diagnostics, mostly from tables of cases. Each case is parsed into a new outline, then turned
 * into three strings, so a mismatch shows up as readable text. The rest calls the helpers that
 * read a single node mention, and drives one oversized line into the limit on edges.
 */
#include <gtest/gtest.h>

#include "format/mermaid/flowchart.hpp"
#include "outline_text.hpp"

namespace zenip::format::mermaid {
namespace {

// A node reads as `id=label<shape>{subgraph}@line`, with the parts that are unset left out, and an
// edge as `from kind to |label| @line`. The word `back` marks a head at the left end only, `both`
// one at each end. Diagnostics start with E for an error or W for a warning.
struct ReaderCase {
  std::string text;
  std::string nodes;
  std::string edges;
  std::string diagnostics = "";
};

model::DiagramOutline read_flowchart(const std::string& text) {
  model::DiagramOutline outline;
  parse_flowchart(outline, text);
  return outline;
}

// Each case's text read: its nodes, edges and diagnostics as the case says.
void expect_outlines(const std::vector<ReaderCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto outline = read_flowchart(c.text);
    EXPECT_EQ(test::nodes_text(outline), c.nodes);
    EXPECT_EQ(test::edges_text(outline), c.edges);
    EXPECT_EQ(test::diagnostics_text(outline), c.diagnostics);
  }
}

TEST(FlowchartReader, Statements) {
  const std::vector<ReaderCase> cases = {
      {"A --> B", "A@1, B@1", "A arrow B @1"},
      {"A-->B", "A@1, B@1", "A arrow B @1"},
      {"flowchart TD\nA --> B", "A@2, B@2", "A arrow B @2"},
      // Labels between operators and between pipes.
      {"A -- yes --> B", "A@1, B@1", "A arrow B |yes| @1"},
      {"A == yes ==> B", "A@1, B@1", "A thick B |yes| @1"},
      {"A -. yes .-> B", "A@1, B@1", "A dotted B |yes| @1"},
      {"A -->|yes| B", "A@1, B@1", "A arrow B |yes| @1"},
      {"A -->|\"quoted\"| B", "A@1, B@1", "A arrow B |quoted| @1"},
      {"A -- \"a --> b\" --> B", "A@1, B@1", "A arrow B |a --> b| @1"},
      // The operator table and the heads.
      {"A <--> B", "A@1, B@1", "A bidirectional both B @1"},
      {"A <-- B", "A@1, B@1", "A link back B @1"},
      {"A o--o B", "A@1, B@1", "A circle both B @1"},
      {"A x--x B", "A@1, B@1", "A cross both B @1"},
      {"A --o B", "A@1, B@1", "A circle B @1"},
      {"A --x B", "A@1, B@1", "A cross B @1"},
      {"A ~~~ B", "A@1, B@1", "A invisible B @1"},
      {"A --- B", "A@1, B@1", "A link B @1"},
      {"A ==> B", "A@1, B@1", "A thick B @1"},
      {"A === B", "A@1, B@1", "A thick-link B @1"},
      {"A -.- B", "A@1, B@1", "A dotted-link B @1"},
      {"A -.-> B", "A@1, B@1", "A dotted B @1"},
      // `&` groups and chains.
      {"A & B --> C & D", "A@1, B@1, C@1, D@1", "A arrow C @1, A arrow D @1, B arrow C @1, B arrow D @1"},
      {"A & A --> B", "A@1, B@1", "A arrow B @1, A arrow B @1"},
      {"A --> B --> C", "A@1, B@1, C@1", "A arrow B @1, B arrow C @1"},
      {"A --> B & C", "A@1, B@1, C@1", "A arrow B @1, A arrow C @1"},
      // A hyphen in an unbracketed id is an operator.
      {"my-node --> x", "my@1, node@1, x@1", "my link node @1, node arrow x @1"},
      // Two chains on one line: the middle holds a blank and is no id.
      {"A --> B; C --> D", "A@1, D@1", ""},
      {"A --> B;;", "A@1, B@1", "A arrow B @1"},
      {"my node --> x", "x@1", ""},
      // Comments cut anywhere, also inside a quoted label.
      {"A --> B %% --> C", "A@1, B@1", "A arrow B @1"},
      {"A[\"x %% y\"] --> B", "A=x@1", ""},
      // Skipped statements add nothing.
      {"classDef x fill:#f00\nstyle A fill:#f00\nclick A call\nlinkStyle 0 stroke:red\nA", "A@5", ""},
      {"accDescr {\nA --> B\n}", "A@2, B@2, }@3", "A arrow B @2"},
      // Front matter is skipped but counted.
      {"---\ntitle: A --> B\n---\nflowchart TD\nC --> D", "C@5, D@5", "C arrow D @5"},
  };
  expect_outlines(cases);
}

TEST(FlowchartReader, ShapesAndLabels) {
  const std::vector<ReaderCase> cases = {
      {"A((c))\nB(((d)))\nC([s])\nD[(db)]\nE>flag]\nF[box]\nG[[sub]]\nH{{hex}}\nI(round)\nJ{q}\nK[/p/]",
       "A=c<circle>@1, B=d<double circle>@2, C=s<stadium>@3, D=db<database>@4, E=flag<asymmetric>@5, "
       "F=box@6, G=sub<subroutine>@7, H=hex<hexagon>@8, I=round<rounded>@9, J=q<decision>@10, "
       "K=p<parallelogram>@11",
       ""},
      {"A[\"`**bold**`\"]", "A=**bold**@1", ""},
      {"A[label (x)]", "A=label (x@1", ""},
      {"A:::warn --> B", "A@1, B@1", "A arrow B @1"},
      // A class name is read whole, dashes included, and stays out of the label.
      {"s2c[\"stage2 compiler\"]:::with-s1c", "s2c=stage2 compiler@1", ""},
      {"s2c[\"stage2 compiler\"]:::with-s1c --> B", "s2c=stage2 compiler@1, B@1", "s2c arrow B @1"},
      {"A[x]:::warn & B:::a-b-c", "A=x@1, B@1", ""},
      {"A:::cls-->B", "A@1, B@1", "A arrow B @1"},
      {"A:::cls--o B", "A@1, B@1", "A circle B @1"},
      {"A@{ shape: rect }", "A=shape: rect<decision>@1", ""},
      {"A[]", "A@1", ""},
      // A later mention relabels; the first mention keeps the place and lines.
      {"A\nB --> A[Label]", "A=Label@1, B@2", "B arrow A @2"},
  };
  expect_outlines(cases);
}

// A subgraph without a usable id makes no node, yet it is still opened, so its `end` is matched
// and no error follows. Members carry the title of the innermost subgraph, `{Title One}`, not its
// id. A node first seen outside joins the subgraph that mentions it later. Each subgraph left open
// gets its own error, on the line that opened it.
TEST(FlowchartReader, Subgraphs) {
  const std::vector<ReaderCase> cases = {
      {"subgraph one [Title One]\nA --> B\nend", "one=Title One<subgraph>@1, A{Title One}@2, B{Title One}@2",
       "A arrow B @2"},
      {"subgraph words with blanks\nA\nend", "A@2", ""},
      {"subgraph\nA\nend", "A@2", ""},
      {"A\nsubgraph S\nA\nend", "A{S}@1, S<subgraph>@2", ""},
      {"subgraph X\nsubgraph Y\nA\nend\nB\nend", "X<subgraph>@1, Y<subgraph>{X}@2, A{Y}@3, B{X}@5", ""},
      {"subgraph S((round))\nend", "S=round<subgraph>@1", ""},
      {"subgraph S\nend\nend", "S<subgraph>@1", "", "E an `end` without a `subgraph` to close@3"},
      {"subgraph X\nsubgraph Y", "X<subgraph>@1, Y<subgraph>{X}@2", "",
       "E unclosed `subgraph`, an `end` is missing@1; E unclosed `subgraph`, an `end` is missing@2"},
      {"end;", "", "", "E an `end` without a `subgraph` to close@1"},
  };
  expect_outlines(cases);
}

// Groups on both sides multiply their edges; a hostile line must not exhaust memory.
TEST(FlowchartReader, BoundsTheEdgesOfGroups) {
  std::string side;
  for (int i = 0; i < 400; ++i) side += (i ? " & n" : "n") + std::to_string(i);
  auto outline = read_flowchart("graph\n" + side + " --> " + side + "\nlast --> one");
  EXPECT_EQ(outline.edges.size(), 100000u);
  EXPECT_EQ(outline.nodes.size(), 402u);
  EXPECT_EQ(test::diagnostics_text(outline),
            "W the diagram makes more than 100000 edges, the outline leaves the rest out@2");
}

// A mention without one unbroken id gives no value, even when a proper label follows, as in `two
// words[label]`. The class suffix is dropped wherever it stands, before the brackets or after
// them. An id that is blank once the suffix is cut off counts as missing.
TEST(FlowchartReader, NodeMentions) {
  EXPECT_EQ(read_node_spec("  "), std::nullopt);
  EXPECT_EQ(read_node_spec("two words"), std::nullopt);
  EXPECT_EQ(read_node_spec("two words[label]"), std::nullopt);
  EXPECT_EQ(read_node_spec("a((b))"), (NodeSpec{"a", "b", "circle"}));
  EXPECT_EQ(read_node_spec("a((b)):::big-round"), (NodeSpec{"a", "b", "circle"}));
  EXPECT_EQ(read_node_spec("a:::cls[b]"), (NodeSpec{"a", "b", std::nullopt}));
  EXPECT_EQ(read_node_id("id:::cls"), "id");
  EXPECT_EQ(read_node_id("id@{ x }"), "id");
  EXPECT_EQ(read_node_id(" :::cls"), std::nullopt);
}

}  // namespace
}  // namespace zenip::format::mermaid
