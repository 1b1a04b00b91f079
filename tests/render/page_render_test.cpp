// The pieces of block rendering that the golden pages do not show one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "markdown/front_matter.hpp"
#include "render/markdown_events.hpp"
#include "render/page_render.hpp"
#include "render/slug.hpp"
#include "render/render_test_support.hpp"
#include "support/scoped.hpp"

namespace zenip::render {
namespace {

std::string text_of(std::string_view markdown) {
  auto parsed = parse_markdown(markdown);
  return block_text(parsed.events());
}

TEST(PageRender, BlockText) {
  EXPECT_EQ(text_of("**Ein**  Satz  \nmit  `code`\n"), "Ein Satz mit code");
  EXPECT_EQ(text_of("| a | b |\n|---|---|\n"), "a b");
  EXPECT_EQ(text_of("- one\n  - two\n"), "one two");
  EXPECT_EQ(text_of("x <b>raw</b>[^f] y\n\n[^f]: note\n"), "x raw y note");
  EXPECT_EQ(text_of(" a\u00A0b\u3000c *d* e [f](g)h\n"), "a b c d e fh");
  EXPECT_EQ(text_of("`  spaced  code  ` end\n"), "spaced code end");
}

// The events of a text as a list of lines: kind, tag, range and text of each.
std::vector<std::string> event_lines(std::string_view markdown, std::size_t limit) {
  auto parsed = parse_markdown(markdown);
  std::vector<std::string> lines;
  for (const auto& e : parsed.events()) {
    if (e.begin >= limit) break;
    lines.push_back(std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(static_cast<int>(e.tag)) + " " +
                    std::to_string(e.begin) + "-" + std::to_string(e.end) + " " + std::string(e.text) + " " +
                    std::string(e.title));
  }
  return lines;
}

TEST(PageRender, FootnotesAreLookedForOnlyWhereATextMayHoldOne) {
  // A text with no caret and no character reference parses alike whether or not the
  // parser looks for footnotes: a paragraph holding a caret, after it, makes it look.
  const std::string texts[] = {
      "[a](b.md) [c] [d]: e\n\n[d]: /url\n",
      "x [not a note] y [[z]] ![p](a.png) [l][d]\n\n[d]: u.md \"t\"\n",
      "* [ ] task\n* [x] done ~~gone~~\n\n| a | [b](c.md) |\n|---|---|\n| [x] | y |\n",
      "> [!NOTE]\n> [quoted](q.md)\n\n<div>[raw]</div>\n\n`[code](x)` &amp; &copy; &lt;\n",
      "# [Head](h.md) {#id}\n\n1. [one](1.md)\n2. two]\n",
  };
  for (const auto& text : texts) {
    EXPECT_EQ(event_lines(text, text.size()), event_lines(text + "\n^\n", text.size())) << text;
  }
  // A text that holds one still has its footnotes.
  EXPECT_EQ(text_of("a[^1] b\n\n[^1]: note\n"), "a b note");
  auto parsed = parse_markdown("a[^1] b\n\n[^1]: note\n");
  EXPECT_TRUE(std::any_of(parsed.events().begin(), parsed.events().end(),
                          [](const Event& e) { return e.kind == EventKind::footnote_reference && e.text == "1"; }));
}

TEST(PageRender, BlockTextJoinsWhiteSpaceAnywhereInALongPiece) {
  // A code span keeps its white space as written: a double space, a tab or a
  // non-breaking space at each place of a 48-byte piece becomes one space.
  for (std::size_t at = 1; at + 2 < 48; ++at) {
    for (std::string white : {"  ", "\t", "\u00A0"}) {
      std::string piece(48, 'x');
      for (std::size_t i = 5; i < piece.size(); i += 6) piece[i] = ' ';
      piece.replace(at, 1, white);
      std::string expected;
      bool space = false;
      for (std::size_t i = 0; i < piece.size(); ++i) {
        bool is_white = piece[i] == ' ' || piece[i] == '\t' || piece.compare(i, 2, "\u00A0") == 0;
        if (is_white) {
          if (piece.compare(i, 2, "\u00A0") == 0) ++i;
          space = true;
          continue;
        }
        if (space && !expected.empty()) expected += ' ';
        space = false;
        expected += piece[i];
      }
      EXPECT_EQ(text_of("`" + piece + "`\n"), expected) << at;
    }
  }
}

TEST(PageRender, BlockTextFindsADoubleSpaceOrAControlByteAtEveryPlaceOfPiecesOfEveryLength) {
  // The test for a piece joined already reads sixteen bytes at a time, and the bytes
  // after the last whole sixteen in the sixteen that end the piece.
  for (std::size_t length = 3; length <= 40; ++length) {
    const std::string plain = [&] {
      std::string p(length, 'x');
      for (std::size_t i = 4; i + 1 < length; i += 5) p[i] = ' ';
      return p;
    }();
    EXPECT_EQ(text_of("`" + plain + "`\n"), plain) << length;
    for (std::size_t at = 1; at + 2 < length; ++at) {
      for (std::string white : {"  ", "\t"}) {
        std::string piece = plain;
        piece.replace(at, 1, white);
        std::string expected;
        bool space = false;
        for (char c : piece) {
          if (c == ' ' || c == '\t') {
            space = true;
            continue;
          }
          if (space && !expected.empty()) expected += ' ';
          space = false;
          expected += c;
        }
        ASSERT_EQ(text_of("`" + piece + "`\n"), expected) << length << " " << at;
      }
    }
  }
}

TEST(PageRender, BytesThatAreNoUtf8AndNulBytesReadAsReplacementCharacters) {
  // The parser checks UTF-8 itself only when the text fails our check: either way a
  // bad sequence and a NUL byte come out as U+FFFD, and valid text as written.
  const std::string bad = "\xEF\xBF\xBD";
  const std::pair<std::string, std::string> cases[] = {
      {"caf\xC3\xA9 \xE6\x97\xA5\n", "caf\xC3\xA9 \xE6\x97\xA5"},
      {"a\xFF" "b\n", "a" + bad + "b"},
      {"x\xC0\xAFy\n", "x" + bad + "y"},
      {"x\xED\xA0\x80y\n", "x" + bad + "y"},
      {std::string("n\0ul\n", 5), "n" + bad + "ul"},
      {std::string("caf\xC3\xA9 n\0ul\n", 11), "caf\xC3\xA9 n" + bad + "ul"},
      {std::string(40, 'a') + "\xFF\n", std::string(40, 'a') + bad},
  };
  for (const auto& [markdown, text] : cases) EXPECT_EQ(text_of(markdown), text) << markdown;
}

TEST(PageRender, DirectiveIds) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"<!-- zenip: id rechte -->", "rechte"},
      {"  <!--zenip: id  merge   -->  ", "merge"},
      {"<!-- zenip: width 130%, id merge -->", "merge"},
      {"<!-- zenip: id x, id y -->", "x"},
      {"<!-- zenip: id a.b -->", std::nullopt},
      {"<!-- zenip: id -->", std::nullopt},
      {"<!-- zenip: id über_1-a -->", "über_1-a"},
      {"<!-- id x -->", std::nullopt},
      {"<!-- zenip: ids x -->", std::nullopt},
  };
  for (const auto& [comment, id] : cases) EXPECT_EQ(directive_id(comment), id) << comment;
}

TEST(PageRender, Slugs) {
  std::unordered_map<std::string, std::uint64_t> seen;
  EXPECT_EQ(heading_slug("Setup", seen), "setup");
  EXPECT_EQ(heading_slug("Setup", seen), "setup-1");
  EXPECT_EQ(heading_slug("  Setup ", seen), "setup-2");
  EXPECT_EQ(heading_slug("Preis & Leistung!", seen), "preis--leistung");
  EXPECT_EQ(heading_slug("???", seen), "section");
  EXPECT_EQ(heading_slug("Über uns", seen), "über-uns");
  EXPECT_EQ(text_slug("spec/architektur.mmd"), "spec-architektur-mmd");
  EXPECT_EQ(text_slug("--Ab  C!--"), "ab-c");
  EXPECT_TRUE(is_block_id("a-b_c9"));
  EXPECT_FALSE(is_block_id("a.b"));
  EXPECT_FALSE(is_block_id(""));
}

TEST(PageRender, HeadingAttributesKeepSafeOnesAndTheSlugId) {
  auto parsed = parse_markdown("## Title {#custom .wide lang=de onclick=x}\n");
  RenderedPage page;
  RenderState state;
  RenderContext context;
  render_page_html(page, parsed.events(), 1, 1, context, state);
  ASSERT_EQ(page.blocks.size(), 1u);
  EXPECT_EQ(page.blocks[0].html, "<h2 id=\"title\" class=\"wide\" lang=\"de\">Title</h2>\n");
  EXPECT_EQ(page.blocks[0].slug, "title");
}

TEST(PageRender, FrontMatterLinesCountOverTheWholeFile) {
  auto parsed = parse_markdown("---\ntitle: T\n---\n\n# H\n");
  ASSERT_FALSE(parsed.events().empty());
  EXPECT_TRUE(parsed.events().front().starts(Tag::metadata_block));
  const auto& heading = parsed.events()[3];
  EXPECT_TRUE(heading.starts(Tag::heading));
  EXPECT_EQ(parsed.line_of(heading.begin), 5u);
}

// The front matter a parse finds is the block find_front_matter finds among all the
// text's lines: closed by "---" or "...", trailing white space and "\r" on its markers,
// a marker on the last line with or without a final feed, never closed, closed at once.
TEST(PageRender, FrontMatterIsTheBlockItsLinesHold) {
  const std::vector<std::string> texts = {
      "---\ntitle: T\n---\nbody\n",
      "---\ntitle: T\n...\nbody\n---\n",
      "---  \ntitle: T\n--- \t\nbody\n",
      "---\r\ntitle: T\r\n---\r\nbody\r\n",
      "---\ntitle: T\n---",
      "---\ntitle: T\n---\n",
      "---\ntitle: T\nno end\n",
      "---\n---\nbody\n",
      "---",
      "---\n",
      "--- x\ntitle: T\n---\n",
      "---\ntitle: T\n ---\n----\n.. .\n...\nbody\n",
  };
  for (const auto& text : texts) {
    const auto lines = markdown::split_lines(text);
    const auto span = markdown::find_front_matter(lines);
    auto parsed = parse_markdown(text);
    const bool found = !parsed.events().empty() && parsed.events().front().starts(Tag::metadata_block);
    EXPECT_EQ(found, span.found) << text;
    if (!found || !span.found) continue;
    const auto closing = lines[span.closing_line];
    const auto closing_end = static_cast<std::uint32_t>(closing.data() + closing.size() - text.data());
    EXPECT_EQ(parsed.events().front().end, closing_end) << text;
    const auto after = parsed.events().size() > 3 ? parsed.events()[3].begin : text.size();
    EXPECT_GE(after, closing_end) << text;
  }
}

// Each block's key is its section's slug (or "top" before the first heading), a slash
// and its number in the section, however long the slug.
TEST(PageRender, BlockKeysNumberTheBlocksOfEachSection) {
  const std::string long_title(150, 'x');
  std::string text = "one\n\ntwo\n\n## Short\n\n";
  for (int i = 0; i < 12; ++i) text += "p" + std::to_string(i) + "\n\n";
  text += "## " + long_title + "\n\n- item\n\n```\ncode\n```\n\n| a |\n|---|\n| b |\n";
  const RenderedPage page = read_columns(test_source(text, "page.md", test_lookups()));
  std::vector<std::string> keys;
  for (const auto& block : page.blocks) keys.push_back(block.key);
  std::vector<std::string> expected = {"top/1", "top/2", "short"};
  for (int i = 1; i <= 12; ++i) expected.push_back("short/" + std::to_string(i));
  for (const char* n : {"", "/1", "/2", "/3"}) expected.push_back(long_title + n);
  EXPECT_EQ(keys, expected);
}

// The parse tells whether a picture starts anywhere in its events, and whether any is
// inline raw HTML, so that a page without them skips the search for figures and for
// blocks' own id comments: told exactly, wherever they stand.
TEST(PageRender, AParseTellsWhetherItHoldsPicturesAndInlineHtml) {
  const std::vector<std::string> texts = {
      "plain words\n",
      "![p](pic.png)\n",
      "[![p](pic.png)](big.md)\n",
      "# Title ![icon](i.svg)\n",
      "| a | b |\n|---|---|\n| ![c](c.png) | d |\n",
      "- item\n  - ![deep](d.png)\n",
      "> quoted ![q](q.png)\n",
      "a[^1]\n\n[^1]: note ![f](f.png)\n",
      "![ref][pic]\n\n[pic]: pic.png\n",
      "<img src=\"x.png\">\n",
      "`![not](code.png)`\n",
      "```\n![not](fence.png)\n```\n",
      "\\![escaped](e.png)\n",
      "[link](page.md) and ![](empty-alt.png)\n",
      "---\ntitle: ![t](t.png)\n---\nbody\n",
      "~~![struck](s.png)~~\n",
      "- [ ] ![task](t.png)\n",
      "words <span>inline</span> words\n",
      "<div>\nblock html\n</div>\n",
      "para <!-- zenip: id x --> text\n",
      "<!-- zenip: id y -->\n",
      "| a | b |\n|---|---|\n| <b>c</b> | d |\n",
      "> quote <br>\n",
      "`<code>`\n",
      "\\<not>\n",
      "<https://auto.link>\n",
      "- item <i>x</i>\n",
  };
  for (const auto& text : texts) {
    auto parsed = parse_markdown(text);
    const auto& events = parsed.events();
    const bool pictures =
        std::any_of(events.begin(), events.end(), [](const Event& e) { return e.starts(Tag::image); });
    const bool inline_html =
        std::any_of(events.begin(), events.end(), [](const Event& e) { return e.kind == EventKind::inline_html; });
    EXPECT_EQ(parsed.holds_pictures(), pictures) << text;
    EXPECT_EQ(parsed.holds_inline_html(), inline_html) << text;
  }
}

// A block as a rendering for the other facts keeps it: what such a reader reads of it,
// without the HTML and text it leaves out and the column places it does not give.
json::value facts_of_block(const model::PageBlock& block) {
  auto facts = record_json(block).as_object();
  for (const char* left : {"html", "text", "column"}) facts.erase(left);
  if (auto* plugin = facts.if_contains("plugin"); plugin && plugin->is_object()) plugin->as_object().erase("html");
  return facts;
}

// The warnings a rendering for the other facts gives as well: a full rendering's link
// checks, which write the HTML, are its own.
std::vector<std::string> page_warnings(const RenderedPage& page) {
  std::vector<std::string> out;
  for (const auto& d : page.diagnostics) {
    if (!d.message.starts_with("the link to `")) out.push_back(std::to_string(d.line.value_or(0)) + " " + d.message);
  }
  return out;
}

// A rendering for the page's other facts (a book's load: no HTML) asks the book what
// the full rendering asks and finds the same title, tasks, contents, diagrams, shown
// files and layout warnings, whatever kind of block holds the links and the tasks; of
// the blocks it keeps exactly those its reader reads, in page order, as the full one
// has them.
TEST(PageRender, ARenderingForFactsFindsTheFactsOfAFullOne) {
  const LinkLookups lookups = test_lookups();
  const std::vector<std::string> texts = {
      "# Title [n](notes.md)\n\nplain [a](index.md) and [g](gone.md)\n\n"
      "## Tasks\n\n- [ ] one [i](index.md)\n- [x] two\n  - [x] nested [s](spec/02-model.md)\n\n"
      "| a | b |\n|---|---|\n| [t](notes.md) | [o](old.md) |\n\n> quoted [q](missing.md)\n>\n> - [ ] in quote\n\n"
      "![p](pic.png) [l](notes.md)\n\n<div>[h](index.md)</div>\n\n1. [x] first\n2. [ ] second [z](zed.md)\n\n"
      "```mermaid\nflowchart TD\n  A-->B\n```\n\n## Again\n\n- [ ] last\n",
      // A heading after a first block is in the contents; the first one is the title.
      "intro\n\n# Late title\n\n## Part\n\ntext\n",
      // Columns placed, and their warnings at the blocks' positions.
      "# C\n\n<!-- zenip: columns -->\n\nleft\n\n- [ ] a\n- [x] b\n\n<!-- zenip: column -->\n\n"
      "![v](clip.mp4)\n\n<!-- zenip: end columns -->\n\n<!-- zenip: column -->\n\n"
      "<!-- zenip: columns -->\n\n<!-- zenip: column -->\n\nx\n\n<!-- zenip: end columns -->\n\n"
      "<!-- zenip: end columns -->\n\n<!-- zenip: columns -->\n\nnever ends\n",
      "<!-- zenip: cols 30% 70% 10% -->\n| a | b |\n|---|---|\n| c | d |\n",
      // Plugin blocks, their ids, players and pictures among plain blocks.
      "# P\n\n<!-- zenip: id first-view -->\n```view\nid: own-id\nfilter: status = open\n```\n\n"
      "```view\nname: named\n```\n\npara <!-- zenip: id inline --> text\n\n![a](sound.mp3)\n\n"
      "![movie](movie.webm)\n\n![pic](pics/p.png)\n\n![d](flow.mmd)\n\n[see](flow.mmd)\n\n![call](api.http)\n\n"
      "```mermaid\n%% a diagram\ngraph LR\n  A-->B\n```\n\n- [x] after\n",
      "a[^1] and [l](index.md)\n\n[^1]: note [f](notes.md) ![n](note.png)\n\n## Footnotes again\n\n```\ncode\n```\n",
      "",
      "---\ntitle: Only front matter\n---\n",
  };
  // A book on disk: a picture's checksum is its file's.
  testing::TempDir book;
  std::filesystem::create_directories(book / "spec/pics");
  testing::write_text(book / "spec/pics/p.png", "picture bytes");
  testing::write_text(book / "spec/api.http", "GET https://example.test/\n");
  auto page_source = [&](const std::string& text) {
    PageSource source = test_source(text, "spec/page.md", lookups);
    source.root = book.path();
    source.file_path = book / "spec/page.md";
    return source;
  };
  struct Facts {
    RenderedPage page;
    std::vector<AskedPageId> asked;
  };
  // What the book's load reads of a page's blocks.
  auto read_by_load = [](const model::PageBlock& b) {
    return b.plugin || b.checksum || b.kind == model::BlockKind::video;
  };
  for (const auto& text : texts) {
    auto render = [&](bool html) {
      Facts facts;
      PageSource source = page_source(text);
      source.asked_page_ids = &facts.asked;
      source.html = html;
      facts.page = read_columns(source);
      return facts;
    };
    const Facts full = render(true);
    const Facts load = render(false);
    EXPECT_EQ(load.asked, full.asked) << text;
    EXPECT_EQ(load.page.first_heading, full.page.first_heading) << text;
    EXPECT_EQ(load.page.tasks_done, full.page.tasks_done) << text;
    EXPECT_EQ(load.page.tasks_total, full.page.tasks_total) << text;
    EXPECT_TRUE(load.page.checklists.empty());  // read by no reader of the facts
    std::vector<json::value> kept;
    for (const auto& block : full.page.blocks) {
      if (read_by_load(block)) kept.push_back(facts_of_block(block));
    }
    std::vector<json::value> loaded;
    for (const auto& block : load.page.blocks) loaded.push_back(facts_of_block(block));
    EXPECT_EQ(loaded, kept) << text;
    EXPECT_EQ(record_json(load.page.toc), record_json(full.page.toc)) << text;
    EXPECT_EQ(record_json(load.page.diagrams), record_json(full.page.diagrams)) << text;
    EXPECT_EQ(load.page.shown_files, full.page.shown_files) << text;
    EXPECT_EQ(page_warnings(load.page), page_warnings(full.page)) << text;
  }
  // The table holds what it is for: links asked about, tasks, checklists, contents,
  // diagrams, players, plugin blocks and column warnings.
  auto full_of = [&](std::size_t at) { return read_columns(page_source(texts[at])); };
  const RenderedPage first = full_of(0);
  EXPECT_EQ(first.tasks_total, 7u);
  EXPECT_EQ(first.checklists.size(), 3u);
  EXPECT_FALSE(full_of(1).toc.empty());
  const RenderedPage columns = full_of(2);
  EXPECT_GE(columns.diagnostics.size(), 3u);
  EXPECT_TRUE(std::any_of(columns.blocks.begin(), columns.blocks.end(),
                          [](const model::PageBlock& b) { return b.kind == model::BlockKind::video && b.column; }));
  EXPECT_FALSE(full_of(3).diagnostics.empty());
  const RenderedPage plugins = full_of(4);
  // Two views, the request, the player and the picture with its checksum.
  EXPECT_EQ(std::count_if(plugins.blocks.begin(), plugins.blocks.end(), read_by_load), 5);
  EXPECT_TRUE(std::any_of(plugins.blocks.begin(), plugins.blocks.end(), [](const model::PageBlock& b) {
    return b.kind == model::BlockKind::image && b.checksum;
  }));
  EXPECT_GE(plugins.diagrams.size(), 2u);
}

// A rendering for the facts leaves the inline content of plain paragraphs unparsed:
// whatever its paragraphs hold, it finds the facts a full rendering finds (with links
// asking what they ask when the rendering records it). Each text holds a plain paragraph
// beside what may hide in one.
TEST(PageRender, PlainParagraphsLeftUnreadLeaveEveryFactAsItWas) {
  const LinkLookups lookups = test_lookups();
  std::vector<std::string> texts = {
      "# Title\n\nplain words only\n\nmore *plain* `code` words\n",
      "plain\n\n![p](pic.png)\n\ntext with ![inner](diagram.mmd) picture\n",
      "plain\n\nwords <!-- zenip: id kept --> more\n\n<span>x</span> y\n",
      "plain\n\nnote[^1] here\n\n[^1]: the note\n",
      "plain\n\ncaret &#94; and &amp; entity\n",
      "> - [ ] quoted task\n> - [x] done\n\nplain\n",
      "> [!NOTE]\n> an alert\n\nplain\n",
      "[ ] not a task at the start\n\n[r]: notes.md\n\nplain [r] and [l](notes.md)\n",
      "Setext\n======\n\nplain\n---\n\n| a | b |\n|---|---|\n| [t](notes.md) | c |\n",
      "- one\n- two [l](index.md)\n\n1. plain\n2. [x] box\n",
      "```mermaid\nflowchart TD\n  A-->B\n```\n\nplain <https://example.com> auto\n",
      "# A\n\nplain\n\n## A\n\nplain\n\n### B {#custom}\n\nlast paragraph without a feed",
      "---\ntitle: Front\n---\n\nplain\n\n<div>\nblock html\n</div>\n\n~~~questions\n- [ ] q\n~~~\n",
  };
  // Texts made of the pieces above, in every order a seeded shuffle gives, for a while.
  std::vector<std::string> pieces;
  for (const auto& text : texts) pieces.push_back(text);
  std::uint64_t seed = 0x9e3779b97f4a7c15ULL;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
  while (std::chrono::steady_clock::now() < until && texts.size() < 400) {
    std::string text;
    for (int k = 0; k < 4; ++k) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      text += pieces[(seed >> 33) % pieces.size()];
      text += (seed >> 20) % 3 == 0 ? "\n" : "\n\n";
    }
    texts.push_back(std::move(text));
  }
  struct Facts {
    RenderedPage page;
    std::vector<AskedPageId> asked;
  };
  auto render = [&](const std::string& text, bool html, bool ask) {
    Facts facts;
    PageSource source = test_source(text, "spec/page.md", lookups);
    if (ask) source.asked_page_ids = &facts.asked;
    source.html = html;
    facts.page = read_columns(source);
    return facts;
  };
  // What the book's load reads of a page's blocks, as the load keeps them.
  auto blocks_read = [](const RenderedPage& page, bool all) {
    std::vector<json::value> out;
    for (const auto& b : page.blocks) {
      if (all || b.plugin || b.checksum || b.kind == model::BlockKind::video) out.push_back(facts_of_block(b));
    }
    return out;
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const Facts full = render(text, true, true);
    for (const bool ask : {true, false}) {
      SCOPED_TRACE(ask ? "asking" : "asking nothing");
      const Facts load = render(text, false, ask);
      if (ask) {
        EXPECT_EQ(load.asked, full.asked);
      }
      EXPECT_EQ(load.page.first_heading, full.page.first_heading);
      EXPECT_EQ(load.page.tasks_done, full.page.tasks_done);
      EXPECT_EQ(load.page.tasks_total, full.page.tasks_total);
      EXPECT_EQ(blocks_read(load.page, true), blocks_read(full.page, false));
      EXPECT_EQ(page_warnings(load.page), page_warnings(full.page));
      EXPECT_EQ(record_json(load.page.toc), record_json(full.page.toc));
      EXPECT_EQ(load.page.diagrams, full.page.diagrams);
      EXPECT_EQ(load.page.shown_files, full.page.shown_files);
      EXPECT_TRUE(load.page.front_matter == full.page.front_matter);
    }
  }
}

}  // namespace
}  // namespace zenip::render
