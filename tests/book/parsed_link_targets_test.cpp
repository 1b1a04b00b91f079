// A page's link targets read from its rendering's parse are those the walk over its
// lines finds: the load reads them from the parse and walks only the texts whose parse
// cannot stand for the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "book/link_targets.hpp"
#include "render/link_check.hpp"
#include "render/markdown_events.hpp"
#include "render/written_links.hpp"

namespace zenip::book::testing {
namespace {

struct Row {
  std::string name;
  std::string text;
  bool from_parse;  // whether the parse stands for the walk, or the text is walked
};

struct Read {
  bool from_parse = false;
  std::vector<std::string> targets;
  std::vector<std::string_view> messages;
};

Read read_from_parse(const std::string& text, const char* folder) {
  const render::ParsedMarkdown parsed = render::parse_markdown(text);
  const render::WrittenLinks written = render::written_links_of(parsed.events(), text);
  Read read;
  read.from_parse = parse_holds_link_targets(text, written);
  read.targets = link_targets_of_parsed_text(text, folder, written, &read.messages);
  // As the book keeps them: the same paths, whether made from names below the folder or not.
  std::vector<std::string_view> messages;
  const LinkTargetList kept = kept_link_targets_of_parsed_text(text, folder, written, &messages);
  EXPECT_EQ(std::vector<std::string>(kept.begin(), kept.end()), read.targets) << text;
  EXPECT_EQ(kept, LinkTargetList(read.targets, folder)) << text;
  EXPECT_EQ(messages, read.messages) << text;
  return read;
}

TEST(ParsedLinkTargets, EqualTheWalksOverTheLines) {
  const std::vector<Row> rows = {
      {"links, a picture, a web address and a fragment",
       "# T\n\nSee [a](a.md), ![p](pics/p.png), [w](https://example.com) and [f](#top).\n", true},
      {"titles", "[a](a.md \"title\") ![i](i.png \"t\")\n", true},
      {"a link in a code span", "`[x](code.md)` and [y](y.md)\n", false},
      {"a link in a fence", "```\n[x](fenced.md)\n```\n\n[y](y.md)\n", false},
      {"a reference link and its definition", "[a][r] and [y](y.md)\n\n[r]: refs/ref.md\n", false},
      {"autolinks", "<https://example.com> <mailto:a@b.c> and [y](y.md)\n", true},
      {"angle brackets", "[a](<b c.md>) and [d](d.md)\n", false},
      {"an escaped bracket", "\\[a](esc.md) and [b](b.md)\n", false},
      {"a table", "| a | b |\n|---|---|\n| [t](t.md) | ![i](pics/i.png) |\n", true},
      {"lists and tasks", "- [l](l.md)\n- [ ] task [m](m.md)\n\n1. [n](sub/n.md)\n", true},
      {"a quote and a heading", "# [h](h.md)\n\n> [q](../q.md)\n", true},
      {"the front matter's parent", "---\ntitle: T\nparent: \"up\"\n---\n[a](a.md)\n", true},
      {"a link in the front matter", "---\ntitle: \"[x](fm.md)\"\n---\n[a](a.md)\n", false},
      {"src and href", "<img src=\"p.png\"> <a href=\"f.pdf\">f</a> [a](a.md)\n", false},
      {"an embed fence", "```embed\nsrc: e.md\n```\n\n[a](a.md)\n", false},
      {"a footnote", "Text[^1] and [a](a.md).\n\n[^1]: a note\n", false},
      {"percent escapes and dots", "[a](b%20c.md) [d](sub/../d.md) [e](./e.md#part)\n", true},
      {"a backslash escape in a target", "[e](e\\_f.md) and [a](a.md)\n", false},
      {"an entity in a target", "[e](a&amp;b.md)\n", false},
      {"a target on the next line", "[a](\nnext.md)\n", false},
      {"a link in an HTML block", "<div>\n[h](h.md)\n</div>\n", false},
      {"an empty target", "[a]() [b](b.md)\n", true},
      {"one target twice", "[a](a.md) and [b](a.md)\n", true},
      {"a mark in a title", "[a](a.md \"x](y.md\")\n", false},
      {"no links", "Only words.\n", true},
      {"an empty text", "", true},
  };
  for (const auto& row : rows) {
    for (const char* folder : {"/book/guide", "/"}) {
      const Read read = read_from_parse(row.text, folder);
      EXPECT_EQ(read.from_parse, row.from_parse) << row.name;
      EXPECT_EQ(read.targets, link_targets_of_text(row.text, folder)) << row.name << " in " << folder;
      EXPECT_EQ(read.messages, render::message_link_target_views(row.text)) << row.name << " in " << folder;
    }
  }
}

// The marks that leave a text to the walk count wherever they stand: at every place
// within two of the sixteen-byte steps the test of a text takes.
TEST(ParsedLinkTargets, MarksCountAtEveryPlace) {
  const std::vector<Row> tails = {
      {"links", "[a](a.md) ![p](p.png)", true},
      {"src", "<img src=\"p.png\"> [a](a.md)", false},
      {"href", "<a href=\"f.pdf\">f</a>", false},
      {"a definition", "[a][r]\n\n[r]: r.md", false},
      {"an embed fence", "```embed\nsrc: e.md\n```", false},
      {"an embed fence of tildes", "~~~ embed\nsrc: e.md\n~~~", false},
      {"a code fence", "```\ncode\n```\n\n[a](a.md)", true},
      {"a link in code", "`[c](c.md)`", false},
  };
  for (std::size_t at = 0; at < 34; ++at) {
    for (const auto& tail : tails) {
      const std::string text = std::string(at, 'w') + "\n\n" + tail.text + "\n";
      const Read read = read_from_parse(text, "/book");
      EXPECT_EQ(read.from_parse, tail.from_parse) << tail.name << " after " << at;
      EXPECT_EQ(read.targets, link_targets_of_text(text, "/book")) << tail.name << " after " << at;
      EXPECT_EQ(read.messages, render::message_link_target_views(text)) << tail.name << " after " << at;
    }
  }
}

// Where the parse and the line scan of message links part, the page's links are the ones
// its rendering shows: a picture inside a link, brackets inside a label, a label over
// two lines, parentheses inside a target, titles in single quotes or parentheses. The
// targets for moves are the walk's all the same.
TEST(ParsedLinkTargets, APagesLinksAreTheOnesItsRenderingShows) {
  struct Case {
    std::string text;
    std::vector<std::string> targets;
    std::vector<std::string_view> messages;
  };
  const std::vector<Case> cases = {
      {"[![p](pics/p.png)](big.md)\n", {"/book/big.md", "/book/pics/p.png"}, {"big.md", "pics/p.png"}},
      {"[a [b] c](x.md)\n", {"/book/x.md"}, {"x.md"}},
      {"[a\nb](ab.md)\n", {"/book/ab.md"}, {"ab.md"}},
      {"[b](b(c).md)\n", {"/book/b(c).md"}, {"b(c).md"}},
      {"[b](b.md 'single') [c](c.md (paren))\n", {"/book/b.md", "/book/c.md"}, {"b.md", "c.md"}},
  };
  for (const auto& c : cases) {
    const Read read = read_from_parse(c.text, "/book");
    EXPECT_TRUE(read.from_parse) << c.text;
    EXPECT_EQ(read.targets, c.targets) << c.text;
    EXPECT_EQ(read.targets, link_targets_of_text(c.text, "/book")) << c.text;
    EXPECT_EQ(read.messages, c.messages) << c.text;
  }
}

}  // namespace
}  // namespace zenip::book::testing
