// The server's code colours: the pages' colouring run in the embedded engine gives what
// highlight.js itself gives (tests/fixtures/code_colours/highlighted.json was written by
// highlight.js 11.11.1 in node, each block's grammar registered), and only markup of the
// highlighter's own kind is let through.
#include "render/code_colours.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "core/json.hpp"
#include "support/eventually.hpp"
#include "support/text_mutator.hpp"

namespace zenip::render {
namespace testing = zenip::testing;
namespace {

std::optional<ColouredCode> colour_when_ready(CodeColourer& colourer, std::string_view code_class, std::string_view text) {
  std::optional<ColouredCode> coloured;
  // The first calls find the script still loading and answer nothing.
  (void)testing::eventually([&] { return (coloured = colourer.colour(code_class, "code-block", text)).has_value(); });
  return coloured;
}

TEST(CodeColours, TheEngineColoursAsHighlightJsDoesAndNamesTheLanguageAsThePagesClassListWould) {
  std::ifstream file(ZENIP_FIXTURES_DIR "/code_colours/highlighted.json");
  std::stringstream read;
  read << file.rdbuf();
  const json::value fixture = json::parse(read.str());
  const std::map<std::string, std::string> class_after = {
      {"language-rust", "language-rust hljs"},
      {"language-sh", "language-sh hljs language-bash"},
      {"language-python", "language-python hljs"},
      {"language-diff", "language-diff hljs"},
      {"language-html", "language-html hljs language-xml"},
      {"language-ts", "language-ts hljs language-typescript"},
      {"language-json", "language-json hljs"},
      {"language-rust,ignore", "language-rust,ignore hljs language-rust"},
  };
  CodeColourer colourer{CodeColourer::Options{}};
  ASSERT_EQ(fixture.as_array().size(), class_after.size());
  for (const json::value& item : fixture.as_array()) {
    const std::string code_class(item.at("code_class").as_string());
    SCOPED_TRACE(code_class);
    const auto coloured = colour_when_ready(colourer, code_class, item.at("text").as_string());
    ASSERT_TRUE(coloured.has_value());
    EXPECT_EQ(coloured->html, std::string_view(item.at("html").as_string()));
    EXPECT_EQ(coloured->class_name, class_after.at(code_class));
  }
}

TEST(CodeColours, BlocksThePagesLeaveAsTheyAreStayUncoloured) {
  CodeColourer colourer{CodeColourer::Options{}};
  ASSERT_TRUE(colour_when_ready(colourer, "language-rust", "let x = 1;").has_value());
  // No grammar of that name; read by highlight.js as another language than the pages
  // read; no language at all.
  for (std::string_view code_class : {"language-brainfuck", "language-c++", "hljs", ""}) {
    SCOPED_TRACE(code_class);
    EXPECT_FALSE(colourer.colour(code_class, "code-block", "int x;").has_value());
  }
}

// A script whose colouring of "loop" never ends, of "slow" takes a third of a second,
// and that answers with the number of calls so far as the class.
std::string_view counting_script() {
  return "globalThis.ZenipHighlight = { calls: 0, async colour(request) {"
         " const {text} = JSON.parse(request); this.calls += 1;"
         " if (text === 'loop') for (;;) {}"
         " if (text === 'slow') { const end = Date.now() + 300; while (Date.now() < end) {} }"
         " return JSON.stringify({className: String(this.calls), html: text}); } };";
}

TEST(CodeColours, ABlockThePageStopsWaitingForIsColouredForTheNextPage) {
  CodeColourer colourer{CodeColourer::Options{.script = counting_script, .timeout = std::chrono::seconds(5)}};
  ASSERT_EQ(colour_when_ready(colourer, "language-x", "first")->class_name, "1");
  EXPECT_FALSE(colourer.colour("language-x", "code-block", "slow", js::Clock::now() + std::chrono::milliseconds(20)).has_value());
  // The page drawn next, however short its own wait, finds the block coloured, by the
  // one call that the first page asked for.
  std::optional<ColouredCode> later;
  ASSERT_TRUE(testing::eventually([&] {
    later = colourer.colour("language-x", "code-block", "slow", js::Clock::now() + std::chrono::milliseconds(1));
    return later.has_value();
  }));
  EXPECT_EQ(later->class_name, "2");
  EXPECT_EQ(colour_when_ready(colourer, "language-x", "second")->class_name, "3");
}

TEST(CodeColours, ABlockWhoseCallsRunOutOfTimeIsAskedThreeTimesAndThenLeftPlain) {
  CodeColourer colourer{CodeColourer::Options{.script = counting_script, .timeout = std::chrono::milliseconds(200)}};
  const auto calls = [&](std::string_view text) { return colour_when_ready(colourer, "language-x", text)->class_name; };
  ASSERT_EQ(calls("first"), "1");
  for (int page = 0; page < 4; ++page) EXPECT_FALSE(colourer.colour("language-x", "code-block", "loop").has_value());
  EXPECT_EQ(calls("second"), "5");
  // A coloured block is answered from what was kept.
  EXPECT_EQ(calls("first"), "1");
}

TEST(CodeColours, OnlyTheHighlightersOwnMarkupOfTheVeryTextIsTakenForIt) {
  struct Case {
    std::string_view html;
    std::string_view text;
    bool taken;
  };
  const Case cases[] = {
      {R"(<span class="hljs-keyword">fn</span> x)", "fn x", true},
      {R"(<span class="hljs-title function_">a</span>&lt;&amp;&gt;&quot;&#x27;)", "a<&>\"'", true},
      {R"(<span class="language-xml"><span class="hljs-tag">&lt;</span></span>)", "<", true},
      {"plain", "plain", true},
      {"", "", true},
      {"plain", "other", false},
      {"pla", "plain", false},
      {R"(<span class="hljs-keyword">fn</span>)", "fx", false},
      {R"(<img src=x onerror=alert(1)>)", "", false},
      {R"(<span class="a" onclick="x">y</span>)", "y", false},
      {R"(<span class="a"><b>y</b></span>)", "y", false},
      {R"(<span class="a">y)", "y", false},
      {R"(y</span>)", "y", false},
      {R"(<span class="">y</span>)", "y", false},
      {R"(<span class='a'>y</span>)", "y", false},
      {R"(<span class="a&quot;">y</span>)", "y", false},
      {"a>b", "a>b", false},
      {"&#60;", "<", false},
      {"&lt", "<", false},
      {"&nbsp;", "\xc2\xa0", false},
      {R"(<span class="a">x</span><span class="b">"</span>)", "x\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(is_highlighter_markup(c.html, c.text), c.taken);
  }
}

}  // namespace
}  // namespace zenip::render

namespace zenip::render {
namespace {

// The text a markup shows, read another way than the check reads it: the spans taken
// out, then the five references; nothing when anything else stands in it.
std::optional<std::string> shown_text(const std::string& html) {
  static const std::regex span(R"re(<span class="[A-Za-z0-9_: -]+">|</span>)re");
  const std::string bare = std::regex_replace(html, span, "");
  if (bare.find_first_of("<>\"'") != std::string::npos) return std::nullopt;
  std::string text = bare;
  for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                          {"&#x27;", "'"}, {"&amp;", "&"}}) {
    for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += character.size()) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// Markup edited at random, from the highlighter's own and from what it must not let
// through, for half a second: whatever the check takes shows the very text, and holds
// nothing but its spans.
TEST(CodeColours, MarkupEditedAtRandomIsTakenOnlyWhenItShowsTheTextInSpans) {
  const std::string text = "if (a < b && c > \"d\") { return 'e'; }";
  const std::string seed =
      R"(<span class="hljs-keyword">if</span> (a &lt; b &amp;&amp; c &gt; <span class="hljs-string">&quot;d&quot;</span>) )"
      R"({ <span class="hljs-keyword">return</span> <span class="hljs-string">&#x27;e&#x27;</span>; })";
  ASSERT_TRUE(is_highlighter_markup(seed, text));
  const std::vector<std::string> pieces = {"<span class=\"hljs-title function_\">", "</span>", "<span>", "<span class=x>",
                                           "<span class=\"a\" onclick=\"b\">", "<script>", "<img src=x>", "&amp;", "&lt;",
                                           "&gt;", "&quot;", "&#x27;", "&#39;", "&", "<", ">", "\"", "'", "a", " "};
  std::mt19937 random(7);
  std::size_t taken = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  while (std::chrono::steady_clock::now() < end) {
    const std::string html = testing::mutate_text(seed, random, pieces, 4);
    if (!is_highlighter_markup(html, text)) continue;
    ++taken;
    SCOPED_TRACE(html);
    const auto shown = shown_text(html);
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(*shown, text);
    int depth = 0;
    for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
      depth += html.compare(at, 2, "</") == 0 ? -1 : 1;
      ASSERT_GE(depth, 0);
    }
    ASSERT_EQ(depth, 0);
  }
  // Edits that keep the text (a span moved, added or taken away) are taken.
  EXPECT_GT(taken, 0u);
}

}  // namespace
}  // namespace zenip::render
