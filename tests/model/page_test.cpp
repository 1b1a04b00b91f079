/*
 * Checks the JSON written for page blocks, diagrams and whole page views; nothing here reads these
 * records back. Small builder functions supply the records, and the larger ones start from the
 * smaller: the full view from the minimal one, the full diagram from the fence diagram. A change
 * to a builder therefore reaches several golden fixtures and inline texts at once.
 */
#include <gtest/gtest.h>

#include "model/pages/page.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

// Serves three expectations: the min block fixture, a block inside the full view, and the first
// omission row.
PageBlock paragraph() {
  return {.key = "intro/1", .kind = BlockKind::paragraph, .start_line = 3, .end_line = 4, .text = "Hello there."};
}

// Sets the optional members that the paragraph leaves out, including the nested plugin render and
// the column place.
PageBlock full_block() {
  return {.key = "flow/2",
          .id = "b-flow",
          .kind = BlockKind::plugin,
          .start_line = 10,
          .end_line = 14,
          .html = "<div class=\"plugin\"></div>",
          .text = "a -> b",
          .level = 2,
          .slug = "flow",
          .diagram = "flow-1",
          .plugin = PluginRender{.plugin = "graphviz", .lang = "dot", .source = "a -> b"},
          .checksum = "77aa",
          .poster = "poster.png",
          .column = ColumnPlace{2, 1}};
}

// Also placed in the full view, whose blocks have no `flow/2`: writing emits the `block` key as
// given and does not look it up.
DiagramEntry fence_diagram() {
  return {.id = "flow-1",
          .title = "Flow",
          .source = "flowchart LR\n a --> b",
          .exists = true,
          .format = "mermaid",
          .render = {.engine = "mermaid"},
          .block = "flow/2",
          .line = 10};
}

DiagramEntry full_diagram() {
  DiagramEntry d = fence_diagram();
  d.path = "/b/flow.mmd";
  d.kind = "flowchart";
  // The outline carries its own kind, separate from the diagram's, so both are set.
  d.outline.kind = "flowchart";
  d.render.options = {{"theme", "dark"}, {"look", "classic"}};
  d.nth = 0;
  return d;
}

// A view of a page that does not exist: the source is empty and the lists stay empty, which lets
// the tests show what is written regardless.
PageView minimal_view() {
  PageView view;
  view.document_id = "d3";
  view.entry.id = "intro";
  view.entry.title = "Intro";
  view.entry.path = "/b/intro.md";
  view.entry.hash = "01";
  view.source = "";
  view.exists = false;
  return view;
}

// Starts from the minimal view and overrides `exists` and `source`, so the document id, path and
// hash are the same in both fixtures.
PageView full_view() {
  PageView v = minimal_view();
  v.entry.section = "guide";
  v.exists = true;
  v.source = "# Intro\n\nHello there.\n";
  v.blocks = {PageBlock{.key = "intro/0",
                        .kind = BlockKind::heading,
                        .start_line = 1,
                        .end_line = 1,
                        .html = "<h1>Intro</h1>",
                        .text = "Intro",
                        .level = 1,
                        .slug = "intro"},
              paragraph()};
  v.diagrams = {fence_diagram()};
  v.toc = {TocEntry{"intro", "Intro", 1}};
  // The totals are stored, not counted from the items, so they must be kept in step by hand: one
  // of the two items is done, hence 1 of 2.
  v.checklists = {Checklist{.key = "plan",
                            .title = "Plan",
                            .line = 7,
                            .done = 1,
                            .total = 2,
                            .items = {TaskItem{"plan/1", "write", true, 7}, TaskItem{"plan/2", "ship", false, 8}}}};
  v.diagnostics = {Diagnostic{Severity::error, "unclosed fence", 9}};
  v.pulls = {PagePull{.card = {.pull = PullName{"ana/zenip", 12, "https://github.com/ana/zenip/pull/12"}, .refresh_ms = 60000},
                      .property = "PR",
                      .value = "#12"}};
  return v;
}

TEST(PageRecords, GoldenFiles) {
  test::expect_written_golden(minimal_view(), test::fixture("page_view.min.json"));
  test::expect_written_golden(full_view(), test::fixture("page_view.max.json"));
  test::expect_written_golden(paragraph(), test::fixture("page_block.min.json"));
  test::expect_written_golden(full_block(), test::fixture("page_block.max.json"));
  test::expect_written_golden(fence_diagram(), test::fixture("diagram_entry.min.json"));
  test::expect_written_golden(full_diagram(), test::fixture("diagram_entry.max.json"));
}

TEST(PageRecords, Omissions) {
  // Unlike the paragraph, a heading with a level writes `level`; its unset `html` and `slug` stay
  // out.
  PageBlock heading{.key = "a/0", .kind = BlockKind::heading, .start_line = 1, .end_line = 1, .text = "A", .level = 2};
  test::check_writes<PageBlock>({
      {paragraph(), R"({"key":"intro/1","kind":"paragraph","start_line":3,"end_line":4,"text":"Hello there."})"},
      {heading, R"({"key":"a/0","kind":"heading","start_line":1,"end_line":1,"text":"A","level":2})"},
  });
  // An empty title is dropped, but a `done` count of 0 and an item's false `done` are written.
  test::check_writes<Checklist>({
      {{.key = "todo", .line = 3, .done = 0, .total = 1, .items = {TaskItem{"todo/1", "x", false, 3}}},
       R"({"key":"todo","line":3,"done":0,"total":1,"items":[{"key":"todo/1","text":"x","done":false,"line":3}]})"},
  });
  // Options come out sorted by key whatever order they were given in: `b` then `a` is written as
  // `a` then `b`.
  test::check_writes<RenderOptions>({
      {{.engine = "mermaid"}, R"({"engine":"mermaid"})"},
      {{.engine = "mermaid", .options = {{"b", "2"}, {"a", "1"}}}, R"({"engine":"mermaid","options":{"a":"1","b":"2"}})"},
  });
  // The entry's members sit directly beside `document_id`, not in a nested object. Empty `blocks`,
  // `diagrams`, `toc` and `diagnostics` are written as `[]`, while an unset section and empty
  // checklists and pulls are left out.
  std::string view = record::to_compact(minimal_view());
  EXPECT_EQ(view,
            R"({"document_id":"d3","id":"intro","title":"Intro","path":"/b/intro.md","hash":"01","blocks":[],)"
            R"("diagrams":[],"toc":[],"diagnostics":[],"source":"","exists":false})");
}

TEST(PageRecords, BlockKindSpellings) {
  const std::pair<BlockKind, const char*> table[] = {
      {BlockKind::heading, "heading"}, {BlockKind::paragraph, "paragraph"}, {BlockKind::list, "list"},
      {BlockKind::table, "table"},     {BlockKind::code, "code"},           {BlockKind::quote, "quote"},
      {BlockKind::rule, "rule"},       {BlockKind::html, "html"},           {BlockKind::footnote, "footnote"},
      {BlockKind::diagram, "diagram"}, {BlockKind::plugin, "plugin"},       {BlockKind::image, "image"},
      {BlockKind::audio, "audio"},     {BlockKind::video, "video"},
  };
  // Writing straight to text and building a JSON value are checked separately, since both must
  // give the same spelling.
  for (const auto& [kind, text] : table) {
    EXPECT_EQ(record::to_compact(kind), std::string("\"") + text + "\"");
    EXPECT_EQ(record::to_value(kind), json::value(text));
  }
  // Compares the table's length with the spellings the type declares, so a kind added there
  // without a row here fails the test.
  EXPECT_EQ(describe(record::Tag<BlockKind>{}).spellings.size(), std::size(table));
}

}  // namespace
}  // namespace zenip::model
