// The server's code colours: the pages' colouring run in the embedded engine gives what
// highlight.js itself gives (tests/fixtures/code_colours/highlighted.json was written by
// highlight.js 11.11.1 in node, each block's grammar registered), and only markup of the
// highlighter's own kind is let through.
#include "render/code_colours.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/json.hpp"
#include "support/eventually.hpp"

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

// A script whose colouring of "loop" never ends, and that answers any other text with the
// number of calls so far as the class.
std::string_view counting_script() {
  return "globalThis.ZenipHighlight = { calls: 0, async colour(request) {"
         " const {text} = JSON.parse(request); this.calls += 1;"
         " if (text === 'loop') for (;;) {}"
         " return JSON.stringify({className: String(this.calls), html: text}); } };";
}

TEST(CodeColours, ABlockThatRunsOutOfItsTimeIsNotTriedAgainWithNoMoreTime) {
  CodeColourer colourer{CodeColourer::Options{.script = counting_script, .timeout = std::chrono::milliseconds(200)}};
  const auto calls = [&](std::string_view text) { return colour_when_ready(colourer, "language-x", text)->class_name; };
  ASSERT_EQ(calls("first"), "1");
  const auto until = js::Clock::now() + std::chrono::milliseconds(50);
  EXPECT_FALSE(colourer.colour("language-x", "code-block", "loop", until).has_value());
  EXPECT_FALSE(colourer.colour("language-x", "code-block", "loop", until).has_value());
  EXPECT_EQ(calls("second"), "3");
  // Given more time, it is tried again; and a coloured block is answered from what was kept.
  EXPECT_FALSE(colourer.colour("language-x", "code-block", "loop").has_value());
  EXPECT_EQ(calls("third"), "5");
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
