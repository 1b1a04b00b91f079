// Fenced blocks: what the word after the fence makes of a block, diagram ids and
// titles, fence attributes and the HTML of code.
#include <gtest/gtest.h>

#include "core/record.hpp"
#include "format/format.hpp"
#include "render/block_pass.hpp"
#include "render/fence_block.hpp"
#include "render_test_support.hpp"

namespace zenip::render {
namespace {

// Runs one page through the whole block pass, so the tests that call it see classifying,
// attributes and HTML work together. The lookups are built on the first call and shared by the
// later ones; a test that needs a different setup builds its own source.
RenderedPage render_fences(std::string_view text) {
  static const auto lookups = test_lookups();
  return read_columns(test_source(text, "page.md", lookups));
}

TEST(FenceBlock, ThreeMermaidFencesAreNumberedOrNamedByTitle) {
  auto page = render_fences(
      "```mermaid\nflowchart LR\n```\n\n```mermaid\n---\ntitle: Speicherpfad\n---\nflowchart LR\n```\n\n"
      "```mermaid\nflowchart LR\n```\n");
  // Stops here on a wrong count, since the loop below indexes the diagrams up to 2.
  ASSERT_EQ(page.diagrams.size(), 3u);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& d : page.diagrams) got.emplace_back(d.id, d.title);
  using Named = std::vector<std::pair<std::string, std::string>>;
  // A title replaces the number in the id but still uses up its place in the count: the second
  // fence is named by its title, and the third is mermaid-3, not mermaid-2. The id holds the title
  // in lower case, the title keeps its spelling.
  EXPECT_EQ(got, (Named{{"mermaid-1", "Diagram 1"}, {"mermaid-speicherpfad", "Speicherpfad"}, {"mermaid-3", "Diagram 3"}}));
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(page.blocks[i].kind, model::BlockKind::diagram);
    // Block and diagram refer to each other, the block by the diagram's id and the diagram by the
    // block's key, so a change to how either is formed has to reach both sides.
    EXPECT_EQ(page.blocks[i].diagram, page.diagrams[i].id);
    EXPECT_EQ(page.diagrams[i].block, page.blocks[i].key);
    EXPECT_EQ(page.diagrams[i].format, "mermaid");
    EXPECT_TRUE(page.blocks[i].html.empty());
  }
  // Lines count from 1 and mean the opening fence, not the first line of the diagram. The source
  // leaves out both fences and keeps its last line end.
  EXPECT_EQ(page.diagrams[0].line, 1u);
  EXPECT_EQ(page.diagrams[0].source, "flowchart LR\n");
}

// The count runs over all diagrams of the page, not per format: the only svg here is svg-2 because
// a mermaid fence stands before it. The unclosed g does not turn the block into code; with no
// title to find, it is numbered.
TEST(FenceBlock, AMalformedSvgAsSecondDiagramIsNumbered) {
  auto page = render_fences("```mermaid\nflowchart LR\n```\n\n```svg\n<svg><g></svg>\n```\n");
  ASSERT_EQ(page.diagrams.size(), 2u);
  EXPECT_EQ(page.diagrams[1].id, "svg-2");
  EXPECT_EQ(page.diagrams[1].title, "Diagram 2");
  EXPECT_EQ(page.diagrams[1].format, "svg");
}

TEST(FenceBlock, WithoutABooksClassifierEveryFenceIsCode) {
  auto lookups = test_lookups();
  auto source = test_source("```mermaid\nflowchart LR\n```\n", "page.md", lookups);
  // Takes away both things that can make a fence more than code, the diagram formats and the
  // plugins' fence words. A null format list has to be accepted, and mermaid is then a language
  // like any other.
  source.formats = nullptr;
  source.block_plugins.clear();
  auto page = read_columns(source);
  ASSERT_EQ(page.blocks.size(), 1u);
  EXPECT_EQ(page.blocks[0].kind, model::BlockKind::code);
  EXPECT_TRUE(page.diagrams.empty());
}

TEST(FenceBlock, ClassifiesByFormatIdExtensionAndPluginFence) {
  const auto formats = format::diagram_formats();
  // One plugin may claim several fence words; the result names the plugin, so both kanban and view
  // give board.
  auto classify = fence_classifier(formats, {{"board", {"kanban", "view"}}});
  struct Case {
    std::string_view language;
    FenceClass want;
  };
  // Words match in any letter case, and an extension gives the id of its format: MMD becomes
  // mermaid. An unknown or empty word gives the default class.
  for (const auto& c : std::vector<Case>{
           {"mermaid", {FenceClass::Kind::diagram, "mermaid"}},
           {"MMD", {FenceClass::Kind::diagram, "mermaid"}},
           {"Svg", {FenceClass::Kind::diagram, "svg"}},
           {"VIEW", {FenceClass::Kind::plugin, "board"}},
           {"kanban", {FenceClass::Kind::plugin, "board"}},
           {"toml", {}},
           {"", {}},
       })
    EXPECT_EQ(classify(c.language), c.want) << c.language;
}

// The word ends at a space, a comma or an opening brace. Its case is kept, as Rust shows; ignoring
// case is left to the classifier.
TEST(FenceBlock, LanguageIsTheFirstWordOfTheInfoString) {
  EXPECT_EQ(fence_language("toml{.x}"), "toml");
  EXPECT_EQ(fence_language("json,run"), "json");
  EXPECT_EQ(fence_language("Rust title=x"), "Rust");
  EXPECT_EQ(fence_language(""), "");
}

TEST(FenceBlock, MermaidTitleFromFrontMatter) {
  struct Case {
    std::string_view source;
    // Empty when there is no usable title; an empty quoted title counts as none too, not as an
    // empty string.
    std::optional<std::string> want;
  };
  // Front matter has to open on the first line, and only lines before its closing dashes count.
  // Spaces around the dashes, the key and the value are ignored, and one pair of quotes is taken
  // off. The first title line decides even when it is empty: the later Später is not used in its
  // place.
  for (const auto& c : std::vector<Case>{
           {"---\ntitle: Ablauf\n---\nflowchart\n", "Ablauf"},
           {"---\ntitle: \"Ablauf\"\n---\n", "Ablauf"},
           {"---\ntitle: 'Ablauf'\n---\n", "Ablauf"},
           {"  ---  \nconfig: x\n  title:  Weg mit Raum \n---\n", "Weg mit Raum"},
           {"---\ntitle:\ntitle: Später\n---\n", std::nullopt},
           {"---\ntitle: \"\"\n---\n", std::nullopt},
           {"---\n---\ntitle: Danach\n", std::nullopt},
           {"flowchart\n---\ntitle: Nein\n", std::nullopt},
           {"", std::nullopt},
       })
    EXPECT_EQ(mermaid_fence_title(c.source), c.want) << c.source;
}

// The name comes from a title element or from aria-label; without either there is none, and a page
// then falls back to a number.
TEST(FenceBlock, SvgTitleIsTheAccessibleName) {
  EXPECT_EQ(svg_source_title("<svg><title>Knopfleiste</title></svg>"), "Knopfleiste");
  EXPECT_EQ(svg_source_title("<svg aria-label=\"Leiste\"><g/></svg>"), "Leiste");
  EXPECT_EQ(svg_source_title("<svg><g></svg>"), std::nullopt);
  EXPECT_EQ(svg_source_title(""), std::nullopt);
}

TEST(FenceBlock, AttributesKeepOnlyTitleAndSource) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string_view info;
    Pairs want;
  };
  // Pairs come back in the order written. An unquoted value ends at the next space, so the empty
  // title= does not swallow the source after it; empty values are dropped. A quoted value may hold
  // spaces and equals signs, and one left open runs to the end. A bare word spoils only the next
  // key: in "x source=a title=b" the key read is "x source", and title is read afresh.
  for (const auto& c : std::vector<Case>{
           {"toml source=app/config.toml:11-14", {{"source", "app/config.toml:11-14"}}},
           {"toml source=x title=y", {{"source", "x"}, {"title", "y"}}},
           // A bare word before a "=" is part of the key: "diff source" is no attribute.
           {"toml diff source=x", {}},
           {"kotlin diff source=app/F.kt#L79-L90 marks=83,87 title=Plan", {{"title", "Plan"}}},
           {"python marks=2 title=\"code.py\"", {{"title", "code.py"}}},
           {"toml x source=a title=b", {{"title", "b"}}},
           {"toml diff", {}},
           {"toml  source=x", {{"source", "x"}}},
           {"toml note=\"3 a: b\" source=y", {{"source", "y"}}},
           {"toml title='x=y' source=z", {{"title", "x=y"}, {"source", "z"}}},
           {"toml", {}},
           {"toml title=\"mit Raum\" source='a b'", {{"title", "mit Raum"}, {"source", "a b"}}},
           {"toml title=\"offen bis zum Ende", {{"title", "offen bis zum Ende"}}},
           {"toml title= source=x lines=3", {{"source", "x"}}},
           {"toml title=\"\" other=1 source=z", {{"source", "z"}}},
       })
    EXPECT_EQ(fence_attributes(c.info), c.want) << c.info;
}

// The HTML carries the title and the source alone; where the lines start, their
// marks, notes and a diff go into the block's code lines.
TEST(FenceBlock, TheLinesOptionsGoIntoTheBlockNotItsHtml) {
  struct Case {
    std::string_view text;
    std::string_view html;
    std::string_view code_lines;  // as written, or "none"
  };
  // With #L79-L90 the lines start at 79, and marks and notes keep the numbers as written, even 87
  // in a block of one line. The form :11-14 gives no start, so no code lines arise. In the toml
  // case diff comes before source and costs it its attribute, yet still counts as an option; in
  // the kotlin case it comes last and both survive.
  for (const auto& c : std::vector<Case>{
           {"```python marks=2 title=\"code.py\"\na\nb\n```\n",
            "<pre data-title=\"code.py\"><code class=\"language-python\">a\nb\n</code></pre>\n", R"({"start":1,"marks":[2]})"},
           {"```toml diff source=x\nx = 1\n```\n", "<pre><code class=\"language-toml\">x = 1\n</code></pre>\n",
            R"({"start":1,"diff":true})"},
           {"```kotlin source=app/F.kt#L79-L90 marks=83,87 note=\"83 ZERO: Every start\" diff\nx\n```\n",
            "<pre data-source=\"app/F.kt#L79-L90\"><code class=\"language-kotlin\">x\n</code></pre>\n",
            R"({"start":79,"marks":[83,87],"notes":[{"line":83,"token":"ZERO","text":"Every start"}],"diff":true})"},
           {"```toml source=app/config.toml:11-14\nx\n```\n",
            "<pre data-source=\"app/config.toml:11-14\"><code class=\"language-toml\">x\n</code></pre>\n", "none"},
           {"```ts\nx\n```\n", "<pre><code class=\"language-ts\">x\n</code></pre>\n", "none"},
       }) {
    auto page = render_fences(c.text);
    ASSERT_EQ(page.blocks.size(), 1u) << c.text;
    const auto& block = page.blocks[0];
    EXPECT_EQ(block.html, c.html) << c.text;
    // Compared as compact text, so the order of the fields and the absence of unused ones are
    // checked too.
    EXPECT_EQ(block.code_lines ? record::to_compact(*block.code_lines) : "none", c.code_lines) << c.text;
  }
}

// Quotes are escaped in text as well as in attributes, while an apostrophe stays as it is. Without
// a language the code element gets no class.
TEST(FenceBlock, CodeHtmlEscapesAndCarriesAttributes) {
  EXPECT_EQ(code_block_html("toml", {{"source", "a\"b"}}, "<b>&'"),
            "<pre data-source=\"a&quot;b\"><code class=\"language-toml\">&lt;b&gt;&amp;'</code></pre>\n");
  EXPECT_EQ(code_block_html("", {{"title", "t"}}, "x"), "<pre data-title=\"t\"><code>x</code></pre>\n");
  EXPECT_EQ(escape_html("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;'");
}

// The block's text stays raw with its indentation and last line end; escaping happens only in the
// HTML.
TEST(FenceBlock, CodeKeepsItsTextAsWritten) {
  auto page = render_fences("```toml source=a.toml\n<b>&\n  x\n```\n");
  ASSERT_EQ(page.blocks.size(), 1u);
  EXPECT_EQ(page.blocks[0].kind, model::BlockKind::code);
  EXPECT_EQ(page.blocks[0].text, "<b>&\n  x\n");
  EXPECT_EQ(page.blocks[0].html,
            "<pre data-source=\"a.toml\"><code class=\"language-toml\">&lt;b&gt;&amp;\n  x\n</code></pre>\n");
}

}  // namespace
}  // namespace zenip::render
