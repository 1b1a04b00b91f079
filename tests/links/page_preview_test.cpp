/*
 * Checks the text work behind a page's card: decoding entities, reading metas, title and icon from
 * the head, and shortening what is shown. Apart from the last test the inputs are fixed strings
 * with exact results. The last one feeds random fragments for two seconds to show that broken
 * markup neither fails nor slows the reader. The tests share no state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "links/card_text.hpp"
#include "links/page_preview.hpp"

namespace zenip::links {
namespace {

TEST(PagePreview, DecodesEntitiesInOnePass) {
  // One pass turns &amp;lt; into &lt; and stops; a second would wrongly make it "<". What is no
  // valid character stays as written: D800 is a surrogate, and 110000 is one past the last code
  // point, 10FFFF. Names not known to the decoder, such as &copy;, stay too.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"&amp;lt;", "&lt;"},         {"&#x41;&#65;&#X42;", "AAB"}, {"&#xD800;", "&#xD800;"},
      {"&copy;", "&copy;"},         {"AT&T", "AT&T"},             {"a &quot;b&quot; &apos;c&apos;", "a \"b\" 'c'"},
      {"x&nbsp;y", "x y"},          {"&#+65;", "A"},              {"&#x110000;", "&#x110000;"},
      {"&;", "&;"},                 {"&verylongname;", "&verylongname;"}, {"&#x1F600;", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(decode_html_entities(in), out) << in;
}

TEST(PagePreview, ReadsMetasTitleAndIconFromTheHead) {
  // Only two metas count: "keywords" has no content, and og:image stands in the body. Of the two
  // icons the first wins, and "Shortcut Icon" is accepted in any case.
  auto page = read_page_preview(
      "<html><HEAD><Title> A &amp; B </title>"
      "<meta property=\"og:title\" content=\"A &amp; B\">"
      "<meta name=Description content=' x '>"
      "<meta name=\"keywords\">"
      "<link rel=\"stylesheet\" href=\"/s.css\">"
      "<link rel=\"Shortcut Icon\" href=\"/fav.png\">"
      "<link rel=\"icon\" href=\"/other.png\">"
      "</head><body><meta property=\"og:image\" content=\"late.png\"></body>");
  ASSERT_EQ(page.metas.size(), 2u);
  EXPECT_EQ(page.metas[0], (std::pair<std::string, std::string>{"og:title", "A & B"}));
  EXPECT_EQ(page.metas[1], (std::pair<std::string, std::string>{"description", " x "}));
  EXPECT_EQ(page.title, "A & B");
  EXPECT_EQ(page.icon, "/fav.png");
  // Keys are tried in order, so "description" is used as og:description is absent. The value is
  // trimmed here, while metas keeps " x ".
  EXPECT_EQ(page_meta(page, {"og:description", "description"}), "x");
}

TEST(PagePreview, ATitleAfterTheHeadIsNoTitle) {
  EXPECT_FALSE(read_page_preview("<head></head><title>late</title>").title);
  // The input ends inside a tag, which must give no title.
  EXPECT_FALSE(read_page_preview("<head><title").title);
}

TEST(PagePreview, ShortensTexts) {
  EXPECT_EQ(shorten_text("  a \n\n b\t c ", 280), "a b c");
  EXPECT_EQ(shorten_text(std::string(300, 'x'), 280), std::string(280, 'x') + "\u2026");
  // The first nine characters, "one two t", end inside a word, so the cut moves back to the space
  // before it. The 300 x's above have no space and are cut at 280 exactly.
  EXPECT_EQ(shorten_text("one two three", 9), "one two\u2026");
  std::string description = std::string(299, 'd') + " " + std::string(200, 'e');
  EXPECT_EQ(shorten_description(description, 300), std::string(299, 'd') + "\u2026");
  // A text of exactly the limit is left whole, without an ellipsis.
  EXPECT_EQ(shorten_description(std::string(300, 'z'), 300), std::string(300, 'z'));
  EXPECT_EQ(strip_www("www.www.example.com"), "example.com");
}

// The page is outside input: any bytes are read without failing or running away.
TEST(PagePreview, ReadsAnyBytesWithinItsTime) {
  // The fixed seed gives the same sequence of pages on each run; how many are reached depends on
  // the machine's speed.
  std::mt19937 random(7);
  const std::string pieces[] = {"<", ">", "</head", "<meta ", "content=", "\"", "'", "&", ";", "#x", "name=",
                                "<link rel=icon href=", "<title>", "\xE2\x80\x83", "\xFF", "=", " ", "/", "a"};
  auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::size_t rounds = 0;
  while (std::chrono::steady_clock::now() < stop) {
    std::string page;
    for (int i = 0, n = int(random() % 64); i < n; ++i) page += pieces[random() % std::size(pieces)];
    auto preview = read_page_preview(page);
    // Decoding must not make a value longer than the page it came from.
    for (const auto& [key, value] : preview.metas) EXPECT_LE(value.size(), page.size());
    decode_html_entities(page);
    ++rounds;
  }
  // More than 100 pages in two seconds allows about 20 ms for each, so input that makes the reader
  // crawl shows up here.
  EXPECT_GT(rounds, 100u);
}

}  // namespace
}  // namespace zenip::links
