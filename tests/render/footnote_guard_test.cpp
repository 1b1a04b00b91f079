// A bracket followed by a caret written escaped or as a character reference, with
// footnotes on: the text reads as it would without footnotes, holds no byte from
// elsewhere, and every position after it stays where it was written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/footnote_guard.hpp"
#include "render/html_writer.hpp"
#include "render/markdown_events.hpp"

namespace zenip::render {
namespace {

std::string html_of(std::string_view markdown) {
  auto parsed = parse_markdown(markdown);
  FootnoteNumbers numbers;
  std::string html;
  write_html(html, parsed.events(), numbers);
  return html;
}

// Fills this thread's parse memory with another page's bytes, which a read past a
// caret's text would show.
void render_unrelated_page() {
  std::string page;
  for (int i = 0; i < 400; ++i) page += "ZQZQ unrelated &amp; text &copy; with *marks* and [links](z.md) QZQZ\n\n";
  (void)html_of(page);
}

const char* const kDefinition = "\n\n[^1]: note\n";

struct Case {
  const char* markdown;
  const char* html;  // the page's first block, as it reads without footnotes
};

const Case kCases[] = {
    {"a[\\^1] b", "<p>a[^1] b</p>\n"},
    {"a[&#94;1] b", "<p>a[^1] b</p>\n"},
    {"a[&#x5e;1] b", "<p>a[^1] b</p>\n"},
    {"a[&#X5E;1] b", "<p>a[^1] b</p>\n"},
    {"a[&Hat;1] b", "<p>a[^1] b</p>\n"},
    {"a[&#0000094;1] [&#x00005E;2]", "<p>a[^1] [^2]</p>\n"},
    {"[\\^1] [&#94;1] [&Hat;1] [\\^x] *e*", "<p>[^1] [^1] [^1] [^x] <em>e</em></p>\n"},
    {"`a[\\^1] [&#94;1] [&Hat;1]` c", "<p><code>a[\\^1] [&amp;#94;1] [&amp;Hat;1]</code> c</p>\n"},
    {"```x[\\^y\n[\\^1] [&#94;1] [&#x5E;1]\n```",
     "<pre><code class=\"language-x[^y\">[\\^1] [&amp;#94;1] [&amp;#x5E;1]\n</code></pre>\n"},
    {"    [\\^1] [&Hat;1]", "<pre><code>[\\^1] [&amp;Hat;1]\n</code></pre>\n"},
    {"[\\^1](u.md) [&#94;2](v.md)", "<p><a href=\"u.md\">^1</a> <a href=\"v.md\">^2</a></p>\n"},
    {"[l](x[\\^y \"t[&#94;\") [m](<p[&Hat;q>)",
     "<p><a href=\"x%5B%5Ey\" title=\"t[^\">l</a> <a href=\"p%5B%5Eq\">m</a></p>\n"},
    {"<http://a/[\\^1]&#94;>", "<p><a href=\"http://a/%5B%5C%5E1%5D%5E\">http://a/[\\^1]^</a></p>\n"},
    {"x <b title=\"[\\^1] [&#94;1]\">y</b>", "<p>x <b title=\"[\\^1] [&#94;1]\">y</b></p>\n"},
    {"<div>[\\^1] [&#94;1] [&Hat;1]</div>", "<div>[\\^1] [&#94;1] [&Hat;1]</div>\n"},
    {"| a[\\^1] | [&#94;2] |\n|---|---|", "<table>\n<thead>\n<tr>\n<th>a[^1]</th>\n<th>[^2]</th>\n</tr>\n</thead>\n</table>\n"},
    {"\\[\\^1] [\\\\^1]", "<p>[^1] [\\^1]</p>\n"},
    // Inside the label of a footnote reference with no definition.
    {"[^zz [&Hat;b] [^yy [\\^c] x", "<p>[^zz [^b] [^yy [^c] x</p>\n"},
    {"q [^a[\\^b] r [^c[&#94;d] s", "<p>q [^a[^b] r [^c[^d] s</p>\n"},
};

TEST(FootnoteGuard, EscapedCaretsReadAsWrittenWithAndWithoutADefinition) {
  for (const Case& c : kCases) {
    for (bool defined : {false, true}) {
      std::string page = std::string(c.markdown) + (defined ? kDefinition : "\n");
      SCOPED_TRACE(page);
      render_unrelated_page();
      std::string html = html_of(page);
      EXPECT_EQ(html.substr(0, std::string_view(c.html).size()), c.html);
      if (!defined) {
        EXPECT_EQ(html, c.html);
      }
    }
  }
}

TEST(FootnoteGuard, RealFootnotesBesideThemStillWork) {
  render_unrelated_page();
  std::string html = html_of("a[^1] b[\\^1] c[&#94;1] d[^2]\n\n[^1]: one\n\n[^2]: two\n");
  EXPECT_EQ(html,
            "<p>a<sup class=\"footnote-reference\"><a href=\"#1\">1</a></sup> b[^1] c[^1] d"
            "<sup class=\"footnote-reference\"><a href=\"#2\">2</a></sup></p>\n"
            "<div class=\"footnote-definition\" id=\"1\"><sup class=\"footnote-definition-label\">1</sup>\n"
            "<p>one</p>\n</div>\n"
            "<div class=\"footnote-definition\" id=\"2\"><sup class=\"footnote-definition-label\">2</sup>\n"
            "<p>two</p>\n</div>\n");
  EXPECT_NE(html.find("footnote-reference"), std::string::npos);
}

// The ranges of the parts after each caret, against the same page with letters of the
// same length in the caret's place.
std::vector<std::pair<std::uint32_t, std::uint32_t>> part_ranges(std::string_view page) {
  auto parsed = parse_markdown(page);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  for (const Event& e : parsed.events()) {
    bool part = e.kind == EventKind::code ||
                (e.kind == EventKind::start && (e.tag == Tag::emphasis || e.tag == Tag::strong || e.tag == Tag::link ||
                                                e.tag == Tag::paragraph || e.tag == Tag::footnote_definition));
    if (part) ranges.emplace_back(e.begin, e.end);
  }
  return ranges;
}

TEST(FootnoteGuard, PositionsAfterTheCaretStayAsWritten) {
  for (std::string caret : {"\\^", "&#94;", "&#x5e;", "&Hat;", "&#0094;"}) {
    auto page = [&](const std::string& c) {
      return "a[" + c + "1] *e* `c` [l](u)\nx [" + c + "2]: **s**\n\n> q [" + c + "3] *f*\n\n[^1]: note\n";
    };
    std::string guarded = page(caret);
    SCOPED_TRACE(guarded);
    auto ranges = part_ranges(guarded);
    EXPECT_EQ(ranges, part_ranges(page(std::string(caret.size(), 'x'))));
    EXPECT_EQ(ranges.size(), 9u);
    auto parsed = parse_markdown(guarded);
    auto strong = std::find_if(parsed.events().begin(), parsed.events().end(),
                               [](const Event& e) { return e.kind == EventKind::start && e.tag == Tag::strong; });
    ASSERT_NE(strong, parsed.events().end());
    EXPECT_EQ(strong->begin, guarded.find("**s**"));
    EXPECT_EQ(parsed.line_of(strong->begin), 2u);
  }
}

TEST(FootnoteGuard, APageHoldingEveryPlaceholderIsReadWithoutFootnotes) {
  // Every character that could stand for "\^" is in the page already.
  std::string page = "a[\\^1] b \xD5\x9A\xD5\x9B\xD5\x9C\xD5\x9D\xD5\x9E\xD5\x9F\xD6\x89\xD7\x80\xD7\x83\xD7\x86";
  page += "&#x5F3;&#1524;\n";
  FootnoteGuard guard(page);
  EXPECT_FALSE(guard.active());
  EXPECT_FALSE(guard.footnotes_allowed());
  render_unrelated_page();
  EXPECT_EQ(html_of(page),
            "<p>a[^1] b \xD5\x9A\xD5\x9B\xD5\x9C\xD5\x9D\xD5\x9E\xD5\x9F\xD6\x89\xD7\x80\xD7\x83\xD7\x86"
            "\xD7\xB3\xD7\xB4</p>\n");
  // A page naming every usable control character cannot stand for a reference.
  std::string controls = "a[&#94;1]";
  for (int c = 1; c < 32; ++c) controls += "&#" + std::to_string(c) + ";";
  EXPECT_FALSE(FootnoteGuard(controls).footnotes_allowed());
}

TEST(FootnoteGuard, OnlyPagesWithSuchACaretAreCopied) {
  for (const char* text : {"a[^1] b", "x ^ y [a] \\^ &#94;", "[&amp;] [&#95;] [&#x5f;] [\\*]", "&Hat; [ &Hat;"}) {
    EXPECT_FALSE(FootnoteGuard(text).active()) << text;
    EXPECT_TRUE(FootnoteGuard(text).footnotes_allowed()) << text;
  }
  FootnoteGuard guard("a[\\^1] [&#94;2] [&Hat;3]\n");
  ASSERT_TRUE(guard.active());
  EXPECT_EQ(guard.text().size(), std::string_view("a[\\^1] [&#94;2] [&Hat;3]\n").size());
  EXPECT_EQ(guard.text().find('^'), std::string_view::npos);
  EXPECT_EQ(FootnoteGuard::caret_reference_length("&#x05E;x"), 7u);
  EXPECT_EQ(FootnoteGuard::caret_reference_length("&#00000094;"), 0u);  // eight digits: no reference
  EXPECT_EQ(FootnoteGuard::caret_reference_length("&#94"), 0u);
}

// Mixes of brackets, escapes, carets and colons with and without a definition: the
// HTML's text holds only bytes of the page (and footnote numbers), never another
// page's.
TEST(FootnoteGuard, FuzzedMixesShowOnlyThePagesBytes) {
  const std::string pieces[] = {"[", "\\", "^", "&#94;", "&Hat;", "&#x5e;", "]", ":", "a", "b", " ",
                                "\n", "`",  "<a:", ">", "(", ")", "|", "\n|-|\n", "*"};
  std::mt19937 rng(20261228);
  auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int runs = 0;
  for (; runs < 20000 && std::chrono::steady_clock::now() < stop; ++runs) {
    std::string page;
    int n = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) page += pieces[rng() % std::size(pieces)];
    if (rng() % 2) page += kDefinition;
    SCOPED_TRACE(::testing::PrintToString(page));
    if (runs % 16 == 0) render_unrelated_page();
    std::string html = html_of(page);
    std::string text;  // the HTML without its tags, references decoded
    for (std::size_t i = 0; i < html.size(); ++i) {
      if (html[i] == '<') {
        i = html.find('>', i);
        ASSERT_NE(i, std::string::npos);
        continue;
      }
      if (html[i] == '&') {
        std::size_t semi = html.find(';', i);
        ASSERT_NE(semi, std::string::npos);
        std::string_view ref(html.data() + i, semi + 1 - i);
        text += ref == "&amp;" ? "&" : ref == "&lt;" ? "<" : ref == "&gt;" ? ">" : ref == "&quot;" ? "\"" : "?";
        i = semi;
        continue;
      }
      text += html[i];
    }
    for (char c : text) {
      // A reference shows its character, footnotes their numbers; a code span shows
      // its line ends as spaces.
      bool allowed = page.find(c) != std::string::npos || (c == '^' && page.find('&') != std::string::npos) ||
                     (c >= '0' && c <= '9') || c == '\n' || c == ' ';
      ASSERT_TRUE(allowed) << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " in " << html;
    }
  }
  EXPECT_GT(runs, 100);
}

}  // namespace
}  // namespace zenip::render
