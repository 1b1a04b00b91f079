/*
 * Feeds short Mermaid texts to the reader and compares what it makes of them: the header and its
 * kind, the title, nodes, edges, legend entries and diagnostics. Helpers flatten an outline into
 * one line of text, in which `@` precedes a source line and `W` or `E` the severity, so a table
 * row can state a whole result. Scaffolds go the other way, from a kind and a title to text, and
 * are then read back by the same reader. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/record.hpp"
#include "format/mermaid/mermaid.hpp"
#include "outline_text.hpp"

namespace zenip::format::mermaid {
namespace {

TEST(MermaidFormat, DetectsTheHeaderOfTheFirstMeaningfulLine) {
  struct Case {
    std::string text;
    std::optional<std::string_view> header;
  };
  // Headers match as case-sensitive prefixes, so `graphics` counts as `graph` while `Flowchart` is
  // unknown. The longer spelling wins where two fit, as with `classDiagram-v2`. Blank lines,
  // comments and front matter are skipped, but the first other line decides: a header after
  // `A-->B` comes too late. Front matter with CRLF line ends is not recognised as such, so its
  // `---` is that first line.
  const std::vector<Case> cases = {
      {"flowchart TD\nA-->B", "flowchart"},
      {"graphics", "graph"},
      {"  \n%% note\n%%{init: {}}%%\nsequenceDiagram", "sequenceDiagram"},
      {"classDiagram-v2", "classDiagram-v2"},
      {"stateDiagram-v2\n", "stateDiagram-v2"},
      {"---\ntitle: x\n---\nerDiagram", "erDiagram"},
      {"---\ntitle: x\n---gantt", "gantt"},
      {"Flowchart TD", std::nullopt},
      {"A-->B\nflowchart", std::nullopt},
      {"---\r\ntitle: x\r\n---\r\ngraph", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto found = detect_mermaid_kind(c.text);
    // Only the first half of the pair is compared here, the header as Mermaid spells it. The
    // second half is the kind under this program's own name.
    EXPECT_EQ(found ? std::optional(found->first) : std::nullopt, c.header);
  }
  // The kind need not resemble the header: `erDiagram` becomes `entity-relationship`.
  EXPECT_EQ(detect_mermaid_kind("C4Context")->second, "c4");
  EXPECT_EQ(detect_mermaid_kind("erDiagram")->second, "entity-relationship");
}

TEST(MermaidFormat, KindTitleAndReader) {
  struct Case {
    std::string text;
    std::optional<std::string> kind;
    std::optional<std::string> title;
    std::string nodes;
    // Empty by default, so a row that names no diagnostics requires that there are none.
    std::string diagnostics = "";
  };
  const std::vector<Case> cases = {
      {"%% legend node #fff: Box\nflowchart TD\nA", "flowchart", std::nullopt, "A@3"},
      {"---\ntitle: \"Quoted # title\"\n---\nsequenceDiagram\nA->>B: x", "sequence", "\"Quoted # title\"",
       "A@5 [->> B: x], B@5"},
      {"---\ntitle:\ntitle: Later\n---\nclassDiagram\nclass A", "class", std::nullopt, "A@6"},
      // Without a header the class reader runs: the title line reads as a member line.
      {"---\ntitle: Open\nflowchart TD\nA", std::nullopt, std::nullopt, "title@2 [Open]",
       "W no mermaid diagram header found in the first non-empty line@1"},
      {"---\r\ntitle: x\r\n---\r\ngraph\r\nA-->B", std::nullopt, std::nullopt, "title@2 [x], A@5, B@5",
       "W no mermaid diagram header found in the first non-empty line@1"},
      {"stateDiagram-v2\n[*] --> Idle\nIdle --> Busy\n}", "state", std::nullopt, "Idle@3, Busy@3"},
      {"classDiagram\n}\n%% legend bogus", "class", std::nullopt, "",
       "E a `}` with no class body or namespace to close@2; W a legend line reads `%% legend class <name>: "
       "<label>`, `%% legend node <fill> [<stroke>]: <label>` or `%% legend line <colour> "
       "[solid|dashed|dotted]: <label>`@3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto outline = prepare_mermaid(c.text);
    EXPECT_EQ(outline.kind, c.kind);
    EXPECT_EQ(outline.title, c.title);
    // The flattened lists are compared as a whole, so an extra node, a wrong order or a shifted
    // line fails as well as a missing one.
    EXPECT_EQ(test::nodes_text(outline), c.nodes);
    EXPECT_EQ(test::diagnostics_text(outline), c.diagnostics);
  }
}

TEST(MermaidFormat, Legend) {
  const std::string grammar =
      "a legend line reads `%% legend class <name>: <label>`, `%% legend node <fill> [<stroke>]: <label>` or "
      "`%% legend line <colour> [solid|dashed|dotted]: <label>`";
  struct Case {
    std::string line;
    std::string legend;  // compact JSON of the entries, or empty
    std::string warning = "";
  };
  // A `class` entry takes its colours from the `classDef`: `core,edge` defines both names at once,
  // and of its styles only fill and stroke are carried over. `plain` sets neither, so its entry
  // has no colours. Pattern names and keywords are case-sensitive, and a line without a pattern is
  // solid. `%% legendary` and `%% a legend` are ordinary comments and bring no warning, while a
  // bare `%% legend` does.
  const std::vector<Case> cases = {
      {"%% legend node #fde8d7 #d9822b: Gerät",
       R"([{"label":"Gerät","swatch":"node","fill":"#fde8d7","stroke":"#d9822b","line":2}])"},
      {"  %%   legend node #fff: Box", R"([{"label":"Box","swatch":"node","fill":"#fff","line":2}])"},
      {"%% legend line #d9822b dotted: optional",
       R"([{"label":"optional","swatch":"line","stroke":"#d9822b","pattern":"dotted","line":2}])"},
      {"%% legend line red: main", R"([{"label":"main","swatch":"line","stroke":"red","pattern":"solid","line":2}])"},
      {"%% legend class core: Server-Kern",
       R"([{"label":"Server-Kern","swatch":"node","fill":"#dde8f8","stroke":"#2f5fa8","line":2}])"},
      {"%% legend class edge: Edge", R"([{"label":"Edge","swatch":"node","fill":"#dde8f8","stroke":"#2f5fa8","line":2}])"},
      {"%% legend class plain: Plain", R"([{"label":"Plain","swatch":"node","line":2}])"},
      {"%% legend line red wavy: x", "", "`wavy` is not a line pattern, the legend knows solid, dashed and dotted"},
      {"%% legend line red Dotted: x", "", "`Dotted` is not a line pattern, the legend knows solid, dashed and dotted"},
      {"%% legend class missing: x", "", "the legend names class `missing`, which no `classDef` defines"},
      {"%% legend line: x", "", grammar},
      {"%% legend : x", "", grammar},
      {"%% legend node red", "", grammar},
      {"%% legend node red:   ", "", grammar},
      {"%% legend Node red: x", "", grammar},
      {"%% legend", "", grammar},
      {"%% legendary node red: x", ""},
      {"%% a legend node red: x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The classDef stands after the legend line: the class map is complete first.
    auto outline = prepare_mermaid("flowchart TD\n" + c.line +
                                   "\nclassDef core,edge fill:#dde8f8, stroke:#2f5fa8,stroke-width:2px;\n"
                                   "classDef plain color:red\nclassDefx fill:red");
    // An empty legend is compared as an empty string, so the rows need not spell out an empty JSON
    // list.
    EXPECT_EQ(outline.legend.empty() ? "" : record::to_compact(outline.legend), c.legend);
    EXPECT_EQ(test::diagnostics_text(outline), c.warning.empty() ? "" : "W " + c.warning + "@2");
  }
}

TEST(MermaidFormat, NumbersEdgesBetweenTheSameTwoNodes) {
  // Numbers go by direction and ignore the arrow's style. The first edge from A to B carries none,
  // the dotted one becomes `#1` and the last `#2`. `B-->A` is a pair of its own and stays without
  // a number.
  auto outline = prepare_mermaid("graph\nA-->B\nA-.->B\nB-->A\nA-->C\nA-->B");
  EXPECT_EQ(test::edges_text(outline),
            "A arrow B @2, A dotted B #1 @3, B arrow A @4, A arrow C @5, A arrow B #2 @6");
}

TEST(MermaidFormat, Scaffolds) {
  EXPECT_EQ(mermaid_scaffold("flowchart", "My flow"),
            "---\ntitle: My flow\n---\nflowchart TD\n    Start --> Step\n    Step --> Done\n");
  EXPECT_EQ(mermaid_scaffold("sequence", "T"),
            "---\ntitle: T\n---\nsequenceDiagram\n    participant Caller\n    participant Service\n"
            "    Caller->>+Service: request\n    Service-->>-Caller: response\n");
  EXPECT_EQ(mermaid_scaffold("state", "T"),
            "---\ntitle: T\n---\nstateDiagram-v2\n    [*] --> Idle\n    Idle --> Working: start\n"
            "    Working --> Idle: done\n");
  const std::string class_body =
      "classDiagram\n    class Example {\n        +String name\n        +run() void\n    }\n";
  // Kinds without a scaffold of their own get the class one, and so do a missing kind and
  // `Flowchart`, since names are matched exactly. The title goes into the front matter as it is,
  // with its colon and quotes neither escaped nor wrapped.
  EXPECT_EQ(mermaid_scaffold("entity-relationship", "a: \"b\""), "---\ntitle: a: \"b\"\n---\n" + class_body);
  EXPECT_EQ(mermaid_scaffold(std::nullopt, "T"), "---\ntitle: T\n---\n" + class_body);
  EXPECT_EQ(mermaid_scaffold("Flowchart", "T"), "---\ntitle: T\n---\n" + class_body);
  // Every scaffold reads back as its own kind with its title.
  for (std::string_view kind : {"flowchart", "sequence", "state", "class"}) {
    auto outline = prepare_mermaid(mermaid_scaffold(kind, "Title"));
    EXPECT_EQ(outline.title, "Title");
    // A scaffold is what a user starts from, so reading it back must not raise a single warning.
    EXPECT_TRUE(outline.diagnostics.empty()) << kind;
  }
}

}  // namespace
}  // namespace zenip::format::mermaid
