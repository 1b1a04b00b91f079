/*
 * Checks the JSON form of the records that describe a diagram: its outline, its legend, the
 * findings about it and the conflicts of a merge. Findings and conflicts are tested in both
 * directions, with exact messages and columns for input that does not fit. The outline records are
 * only written here, so their tests look at which keys are left out. One test holds the finding's
 * own compact writer against the generic one, and the last compares samples with stored files.
 */
#include <gtest/gtest.h>

#include "model/shared/diagram.hpp"
#include "model/pages/page.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

TEST(DiagramRecords, GenericRules) {
  // line is the only member that may be absent, so two array elements are enough. The positional
  // sample sets it, so that all three keys get written.
  test::check_record<Diagnostic>({.name = "Diagnostic",
                                  .keys = {"severity", "message", "line"},
                                  .required = {"severity", "message"},
                                  .array_required = {"severity", "message"},
                                  .nullable = {"line"},
                                  .enums = {"severity"}},
                                 Diagnostic{Severity::warning, "node `db` has no label", 12});
  test::check_record<merge::Conflict>({.name = "Conflict",
                                       .keys = {"ours", "theirs"},
                                       .required = {"ours", "theirs"},
                                       .array_required = {"ours", "theirs"}},
                                      merge::Conflict{"A --> B\n", "A --> C\n"});
}

TEST(DiagramRecords, SeverityCases) {
  // Names match by exact case. The column is where the reader stood when it gave up: "Error" with
  // its quotation marks is 7 characters long, hence column 7. An object with a single key is
  // accepted as another spelling of the name, but the plain text is what gets written.
  test::check_reads<Severity>({
      {R"("error")", R"(wrote "error")"},
      {R"({"warning":null})", R"(wrote "warning")"},
      {R"("Error")", "unknown variant `Error`, expected `error` or `warning` at line 1 column 7"},
      {R"({"warning":null,"error":null})", "", "invalid value: map, expected map with a single key"},
  });
}

TEST(DiagramRecords, DiagnosticCases) {
  // Keys may come in any order and are written in the record's order. A null line is the same as
  // none. Columns point at the end of what was read: the missing message is noticed at the closing
  // brace, character 20, and the -1 at its last digit, character 43.
  test::check_reads<Diagnostic>({
      {R"({"severity":"error","message":"x","line":3})", R"(wrote {"severity":"error","message":"x","line":3})"},
      {R"({"severity":"error","message":"x","line":null})", R"(wrote {"severity":"error","message":"x"})"},
      {R"({"message":"x","severity":"error"})", R"(wrote {"severity":"error","message":"x"})"},
      {R"(["warning","x"])", R"(wrote {"severity":"warning","message":"x"})"},
      {R"(["warning","x",null])", R"(wrote {"severity":"warning","message":"x"})"},
      {R"(["warning"])", "invalid length 1, expected struct Diagnostic with 3 elements at line 1 column 11"},
      {R"({"severity":"error"})", "missing field `message` at line 1 column 20"},
      {R"({"severity":"Error","message":"x"})", "unknown variant `Error`, expected `error` or `warning` at line 1 column 19"},
      {R"({"severity":"error","message":"x","line":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 43"},
  });
}

// A finding's own compact writer writes what the generic writer writes (the value it
// builds, written as compact text): texts to escape, lines absent, zero and the
// largest, between other values of a list and of a page.
TEST(DiagramRecords, DiagnosticCompactTextIsTheGenericOne) {
  using namespace std::string_literals;
  const std::vector<Diagnostic> table = {
      {Severity::error, "x", 3},
      {Severity::warning, "", std::nullopt},
      {Severity::warning, "Page `notes/note-10000.md` is missing", 0},
      {Severity::error, "quote \" backslash \\ tab \t line\nbreak \r", 4294967295u},
      {Severity::warning, "nul \0 bell \a escape \x1b del \x7f"s, 7},
      {Severity::error, "long text past one block, with \"one\" escape at its very end\\", std::nullopt},
      {Severity::warning, "utf-8 \xc3\xa9\xe2\x82\xac", 1},
  };
  // Two checks for each finding: the text equals that of the generic writer, and reading it back
  // gives an equal value. The second would catch a text that both writers got wrong in the same
  // way, if it no longer reads as the same finding.
  for (const auto& d : table) {
    EXPECT_EQ(record::to_compact(d), json::to_compact(record::to_value(d))) << d.message;
    EXPECT_EQ(record::from_text<Diagnostic>(record::to_compact(d)), d) << d.message;
  }
  EXPECT_EQ(record::to_compact(table), json::to_compact(record::to_value(table)));
  // Spelled-out texts, so the result is also held against something that neither writer produced.
  // One has a line of 0, the other has no line.
  EXPECT_EQ(record::to_compact(table[2]), R"({"severity":"warning","message":"Page `notes/note-10000.md` is missing","line":0})");
  EXPECT_EQ(record::to_compact(table[1]), R"({"severity":"warning","message":""})");
  EXPECT_EQ(record::to_compact(std::vector<Diagnostic>{}), "[]");
  // Puts the list inside a larger record, with a text set in another member, so that a comma or
  // bracket wrongly placed around the findings would show.
  model::PageView page;
  page.diagnostics = table;
  page.source = "after the findings";
  EXPECT_EQ(record::to_compact(page), json::to_compact(record::to_value(page)));
  // The indented form keeps the generic writer.
  EXPECT_EQ(record::to_pretty(table), json::to_pretty(record::to_value(table)));
}

TEST(DiagramRecords, ConflictCases) {
  // The row with the repeated key has three outcomes. Reading the text stops at the second
  // "theirs", which ends at character 22; another way of reading lets the repetition pass, and a
  // third reports it without a position. Both copies hold the same value, so the row says nothing
  // about which one is kept.
  test::check_reads<merge::Conflict>({
      {R"({"ours":"a","theirs":""})", R"(wrote {"ours":"a","theirs":""})"},
      {R"(["a","b"])", R"(wrote {"ours":"a","theirs":"b"})"},
      {R"(["a"])", "invalid length 1, expected struct Conflict with 2 elements at line 1 column 5"},
      {R"({"ours":"a"})", "missing field `theirs` at line 1 column 12"},
      {R"({"theirs":"b","theirs":"b","ours":"a"})", "duplicate field `theirs` at line 1 column 22",
       R"(wrote {"ours":"a","theirs":"b"})", "duplicate field `theirs`"},
  });
  // The conflicts of a three-way merge are what an edit conflict carries.
  auto merged = merge::merge_texts("a\nb\n", "a\nours\n", "a\ntheirs\n", false);
  // Both sides changed only the second line, so the conflict holds just that line from each, with
  // its line break; the shared first line is not in it. The argument order matters: base, ours,
  // theirs.
  EXPECT_EQ(record::to_compact(merged.conflicts), R"([{"ours":"ours\n","theirs":"theirs\n"}])");
  // Reads the indented form back, which shows that the added white space does not change the
  // conflicts.
  EXPECT_EQ(record::from_text<std::vector<merge::Conflict>>(record::to_pretty(merged.conflicts)), merged.conflicts);
}

// Only the arrow and the label vary between the rows, so everything else in the expected texts is
// fixed here. The relation happens to be the word "arrow" and is not the arrow key.
OutlineEdge edge(Arrow arrow, std::optional<std::string> label) {
  return {.from = "a", .to = "b", .relation = "arrow", .arrow = arrow, .label = std::move(label), .index = 1, .line = 7};
}

TEST(DiagramRecords, OutlineWritesOnlyWhatItHas) {
  // A forward arrow is the default and is not written; backward and both are. A reader of this
  // JSON has to take a missing arrow as forward.
  test::check_writes<OutlineEdge>({
      {edge(Arrow::forward, std::nullopt), R"({"from":"a","to":"b","relation":"arrow","index":1,"line":7})"},
      {edge(Arrow::forward, "calls"), R"({"from":"a","to":"b","relation":"arrow","label":"calls","index":1,"line":7})"},
      {edge(Arrow::both, "calls"),
       R"({"from":"a","to":"b","relation":"arrow","arrow":"both","label":"calls","index":1,"line":7})"},
      {edge(Arrow::backward, std::nullopt), R"({"from":"a","to":"b","relation":"arrow","arrow":"backward","index":1,"line":7})"},
  });
  // members is written even when it is empty, unlike stereotype and group, which disappear when
  // unset.
  test::check_writes<OutlineNode>({
      {{.key = "A", .label = "A", .start_line = 1, .end_line = 3},
       R"({"key":"A","label":"A","start_line":1,"end_line":3,"members":[]})"},
      {{.key = "A", .label = "Animal", .stereotype = "interface", .group = "zoo", .start_line = 1, .end_line = 3,
        .members = {"+name: String"}},
       R"({"key":"A","label":"Animal","stereotype":"interface","group":"zoo","start_line":1,"end_line":3,"members":["+name: String"]})"},
  });
  // The swatch is not nested: its kind goes under "swatch" and its members stand beside it in the
  // entry. A node swatch without colours leaves only its kind.
  test::check_writes<LegendEntry>({
      {{.label = "flows", .swatch = LineSwatch{"#333", LineStyle::dashed}, .line = 4},
       R"({"label":"flows","swatch":"line","stroke":"#333","pattern":"dashed","line":4})"},
      {{.label = "db", .swatch = NodeSwatch{.fill = "#fee"}, .line = 5},
       R"({"label":"db","swatch":"node","fill":"#fee","line":5})"},
      {{.label = "plain", .swatch = NodeSwatch{}, .line = 6}, R"({"label":"plain","swatch":"node","line":6})"},
  });
  test::check_writes<Diagnostic>({
      {{Severity::error, "parse error"}, R"({"severity":"error","message":"parse error"})"},
      {{Severity::warning, "unused", 0}, R"({"severity":"warning","message":"unused","line":0})"},
  });
  // nodes, edges and diagnostics are written as [] when empty, but an empty legend is left out, as
  // are kind and title when unset.
  test::check_writes<DiagramOutline>({
      {{}, R"({"nodes":[],"edges":[],"diagnostics":[]})"},
      {{.kind = "flowchart", .title = "Flow"}, R"({"kind":"flowchart","title":"Flow","nodes":[],"edges":[],"diagnostics":[]})"},
  });
}

// Covers the alternatives side by side: a node with all its options and one with none, an edge
// with the default arrow and one pointing both ways, a finding with a line and one without, and
// both kinds of swatch. The text is stored in diagram_outline.max.json, so a change here needs the
// same change there.
DiagramOutline full_outline() {
  return {.kind = "classDiagram",
          .title = "Animals",
          .nodes = {{.key = "Animal", .label = "Animal", .stereotype = "abstract", .group = "zoo", .start_line = 2,
                     .end_line = 5, .members = {"+name: String", "+speak()"}},
                    {.key = "Dog", .label = "Dog", .start_line = 6, .end_line = 6}},
          .edges = {{.from = "Dog", .to = "Animal", .relation = "inheritance", .index = 0, .line = 7},
                    {.from = "Dog", .to = "Animal", .relation = "association", .arrow = Arrow::both,
                     .label = "owns", .index = 1, .line = 8}},
          .diagnostics = {{Severity::warning, "class `Cat` is never used", 9}, {Severity::error, "unclosed block"}},
          .legend = {{.label = "abstract", .swatch = NodeSwatch{.fill = "#eef", .stroke = "#336"}, .line = 1},
                     {.label = "owns", .swatch = LineSwatch{"#999", LineStyle::dotted}, .line = 1}}};
}

TEST(DiagramRecords, GoldenFiles) {
  // An outline goes in one direction only: the value is written and compared with the stored file.
  // For the records below, the value read from the file is returned and compared too.
  test::expect_written_golden(DiagramOutline{}, test::fixture("diagram_outline.min.json"));
  test::expect_written_golden(full_outline(), test::fixture("diagram_outline.max.json"));
  // The extra parentheses around the expected value are needed, because EXPECT_EQ is a macro and
  // would otherwise take the comma inside the braces as the start of another argument.
  EXPECT_EQ(test::expect_golden<Diagnostic>(test::fixture("diagnostic.min.json")),
            (Diagnostic{Severity::error, "unclosed block"}));
  EXPECT_EQ(test::expect_golden<Diagnostic>(test::fixture("diagnostic.max.json")),
            (Diagnostic{Severity::warning, "class `Cat` is never used", 9}));
  // The ours text contains quotation marks and line breaks, which the file must hold in escaped
  // form, and theirs is empty but still present as a key.
  EXPECT_EQ(test::expect_golden<merge::Conflict>(test::fixture("conflict.json")),
            (merge::Conflict{"## Plan\n- ship \"it\"\n", ""}));
}

}  // namespace
}  // namespace zenip::model
