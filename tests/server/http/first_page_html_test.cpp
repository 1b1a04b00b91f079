// A page's own HTML in the page the server draws: the runs its tags hold, found as the
// pages find them, what the browser reads in the page as the pages' parsing of it does,
// and the markup of such a page, as the pages draw it (web/src/views/html_runs.ts).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "first_page_fixtures.hpp"
#include "server/http/first_page.hpp"
#include "server/http/first_page_html.hpp"

// A namespace of its own: the folder's tests are compiled as one unit.
namespace zenip::server::http::own_html {
namespace {

using first_page_fixtures::block;
using first_page_fixtures::book_document;

using Kind = model::BlockKind;

model::PageView page_of(std::vector<model::PageBlock> blocks) {
  model::PageView page;
  page.document_id = "d1";
  page.entry.id = "guide";
  page.exists = true;
  page.blocks = std::move(blocks);
  return page;
}

TEST(FirstPageHtml, StandsOnItsOwnOnlyWhereTheBrowserReadsItInThePageAsParsedAlone) {
  struct Case {
    const char* html;
    bool stands;
  };
  const std::vector<Case> cases = {
      {"", true},
      {"\n", true},
      {"<p>Read <span class=\"x\">this</span>.</p>", true},
      {"<div class=\"note\"><p>One</p><p>Two</p></div>", true},
      {"<p>A <br> and <img src=\"/a.png\" alt=\"a > b\"> and <br/></p>", true},
      {"<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n<tbody>\n<tr><td>1</td></tr>\n</tbody>\n</table>", true},
      {"<!-- a note --><ul><li>a</li><li>b <em>c</em></li></ul><!---->", true},
      {"<pre><code class=\"language-rs\">a &lt; b</code></pre>", true},
      {"a < b and <3", true},
      {"<Listing number=\"1-1\"><p>a</p></Listing>", true},
      // Left open, closing what it did not open, or misnested: the rest of the page
      // would be read into it, or the page's own elements closed.
      {"<details><summary>More</summary>", false},
      {"</div>", false},
      {"<b>bold", false},
      {"<b><i>x</b></i>", false},
      {"<p>unclosed", false},
      // What the browser closes or moves by itself.
      {"<p><div>x</div></p>", false},
      {"<p>a<p>b</p></p>", false},
      {"<p>a<listing>b</listing></p>", false},
      {"<ul><li>a<li>b</li></li></ul>", false},
      {"<a href=\"/x\"><a href=\"/y\">y</a></a>", false},
      {"<h2><h3>x</h3></h2>", false},
      {"<table><tr>x</tr></table>", false},
      {"<table><span>x</span></table>", false},
      {"<tr><td>x</td></tr>", false},
      {"<br></br>", false},
      {"<div title=\"unclosed>", false},
      {"<!-- unclosed", false},
      {"<svg><g></g></svg>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(stands_on_its_own(c.html), c.stands) << c.html;
}

TEST(FirstPageHtml, FindsTheRunsAsThePagesFindThem) {
  struct Case {
    const char* name;
    std::vector<model::PageBlock> blocks;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
  };
  const auto p = [](std::string key) { return block(std::move(key), Kind::paragraph, "<p>x</p>"); };
  const auto html = [](std::string key, std::string text) { return block(std::move(key), Kind::html, std::move(text)); };
  const std::vector<Case> cases = {
      {"a div around two paragraphs", {p("a"), html("b", "<div class=\"note\">\n"), p("c"), p("d"), html("e", "</div>\n"), p("f")}, {{1, 4}}},
      {"nested holders", {html("a", "<table><tr><td>\n"), p("b"), html("c", "</td><td>\n"), p("d"), html("e", "</td></tr></table>\n")}, {{0, 4}}},
      {"a listing's tags hold nothing", {html("a", ""), block("b", Kind::code, "<pre><code>x</code></pre>"), html("c", "")}, {}},
      {"a book's listing around its code",
       {html("a", "<Listing number=\"1-1\" file-name=\"main.rs\">\n"), block("b", Kind::code, "<pre><code>x</code></pre>"),
        html("c", "</Listing>\n")},
       {{0, 2}}},
      {"a block that closes what it opens", {html("a", "<div>x</div>"), p("b")}, {}},
      {"a self-closed holder and a comment", {html("a", "<div/><!-- <div> -->"), p("b")}, {}},
      {"left open to the page's end", {html("a", "<details>\n"), p("b"), p("c")}, {{0, 2}}},
      {"open as the page's last block", {p("a"), html("b", "<details>\n")}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const auto& run : html_runs(c.blocks)) found.emplace_back(run.first, run.last);
    EXPECT_EQ(found, c.runs) << c.name;
  }
  EXPECT_EQ(opened_depth("<DIV class=\"a\"><p>x</p><Section>"), 2);
  EXPECT_EQ(opened_depth("</div></details></span>"), -2);
}

TEST(FirstPageHtml, APageWithHtmlOfItsOwnAroundItsBlocksIsDrawnAsThePagesDrawIt) {
  const auto page = page_of({
      block("guide", Kind::heading, "<h1 id=\"guide\">Guide</h1>"),
      block("guide/1", Kind::paragraph, "<p>With <span class=\"x\">its own</span> HTML.</p>"),
      block("guide/2", Kind::html, ""),
      block("guide/3", Kind::code, "<pre><code>fn main() {}</code></pre>"),
      block("guide/4", Kind::html, ""),
      block("guide/5", Kind::html, "<div class=\"note\">\n"),
      block("guide/6", Kind::paragraph, "<p>In the note.</p>"),
      block("guide/7", Kind::paragraph, "<p>Also.</p>"),
      block("guide/8", Kind::html, "</div>\n"),
      block("guide/9", Kind::html, "<p align=\"center\">Centred</p>"),
  });
  const auto markup = first_page_markup(book_document(), std::nullopt, page);
  ASSERT_TRUE(markup);
  // Each block of HTML that holds no run stands on its own, as any block; the code
  // between a listing's tags is dressed as the pages dress it.
  EXPECT_NE(markup->find("<div class=\"block block-paragraph\" data-block=\"guide/1\"><p>With <span class=\"x\">its own</span> HTML.</p></div>"
                         "<div class=\"block block-html\" data-block=\"guide/2\"></div>"
                         "<div class=\"block block-code\" data-block=\"guide/3\"><pre class=\"code-block\">"),
            std::string::npos)
      << *markup;
  // A run stands in its first block's node, its HTML joined, the blocks between its tags
  // in their places.
  EXPECT_NE(markup->find("<div class=\"block block-html\" data-block=\"guide/4\"></div>"
                         "<div class=\"block block-html block-html-run\" data-block=\"guide/5\"><div class=\"note\">\n"
                         "<div class=\"block block-paragraph\" data-block=\"guide/6\"><p>In the note.</p></div>"
                         "<div class=\"block block-paragraph\" data-block=\"guide/7\"><p>Also.</p></div></div>\n</div>"
                         "<div class=\"block block-html\" data-block=\"guide/9\"><p align=\"center\">Centred</p></div></div>"),
            std::string::npos)
      << *markup;
  EXPECT_EQ(markup->find("data-block=\"guide/8\""), std::string::npos);
}

TEST(FirstPageHtml, HtmlTheBrowserWouldReadOtherwiseInThePageIsLeftToThePages) {
  const auto p = [](std::string key) { return block(std::move(key), Kind::paragraph, "<p>x</p>"); };
  const auto html = [](std::string key, std::string text) { return block(std::move(key), Kind::html, std::move(text)); };
  struct Case {
    const char* name;
    std::vector<model::PageBlock> blocks;
  };
  const std::vector<Case> cases = {
      {"a block left open", {p("a"), html("b", "<div>x")}},
      {"a closing tag alone", {p("a"), html("b", "</div>")}},
      {"a run never closed", {html("a", "<div>\n"), p("b"), p("c")}},
      {"a run's block in a paragraph", {html("a", "<div><p>\n"), p("b"), html("c", "</p></div>\n")}},
      {"a run's block in a table's row", {html("a", "<table><tr>\n"), p("b"), html("c", "</tr></table>\n")}},
      {"a run's block in bold", {html("a", "<div><b>\n"), p("b"), html("c", "</b></div>\n")}},
      {"a run's block leaving bold open", {html("a", "<div>\n"), block("b", Kind::paragraph, "<p><b>x</p>"), html("c", "</div>\n")}},
      {"a run closing out of order", {html("a", "<div><section>\n"), p("b"), html("c", "</div></section>\n")}},
      {"a title deeper in the page's own HTML", {html("a", "<div><h1>Title</h1></div>"), p("b")}},
  };
  for (const auto& c : cases) EXPECT_FALSE(first_page_markup(book_document(), std::nullopt, page_of(c.blocks))) << c.name;
}

// A picture of another host is drawn as it stands where the reader lets such pictures
// load, as the pages draw it then; a player is left to the pages whatever the setting.
TEST(FirstPageHtml, APictureOfAnotherHostIsDrawnWhereTheReaderLetsItLoad) {
  const auto picture = page_of({block("i", Kind::image, "<p><img src=\"https://example.com/a.png\" alt=\"a\"></p>")});
  EXPECT_FALSE(first_page_markup(book_document(), std::nullopt, picture));
  const auto loaded = first_page_markup(book_document(), std::nullopt, picture, std::nullopt, {}, true);
  ASSERT_TRUE(loaded);
  EXPECT_NE(loaded->find("<img src=\"https://example.com/a.png\" alt=\"a\">"), std::string::npos);
  const auto video = page_of({block("v", Kind::html, "<video src=\"https://example.com/v.mp4\"></video>")});
  EXPECT_FALSE(first_page_markup(book_document(), std::nullopt, video, std::nullopt, {}, true));
}

// A long page's later parts are never cut inside a run: its blocks stand in its first.
TEST(FirstPageHtml, ALongPageIsNotCutInsideARun) {
  const std::string words(280, 'w');
  std::vector<model::PageBlock> blocks;
  for (int i = 0; i < 60; ++i) {
    if (i == 10) blocks.push_back(block("open", Kind::html, "<div class=\"note\">\n"));
    blocks.push_back(block("b" + std::to_string(i), Kind::paragraph, "<p>" + words + "</p>"));
    if (i == 40) blocks.push_back(block("close", Kind::html, "</div>\n"));
  }
  const auto markup = first_page_markup(book_document(), std::nullopt, page_of(blocks));
  ASSERT_TRUE(markup);
  const auto run = markup->find("data-block=\"open\"");
  const auto after = markup->find("data-block=\"b41\"");
  ASSERT_NE(run, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  // No part opens between the run's start and the first block after it.
  const auto cut = markup->find("served-rest", run);
  EXPECT_TRUE(cut == std::string::npos || cut > markup->find("data-block=\"b40\"")) << *markup;
  EXPECT_NE(markup->find("served-rest"), std::string::npos);
}

}  // namespace
}  // namespace zenip::server::http::own_html
