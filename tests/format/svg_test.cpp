/*
 * Checks how SVG text becomes an outline of parts with a title, how malformed text is reported,
 * and how pictures and captions are cut out of HTML. The malformed cases go through both check_svg
 * and mark_svg_parts, which must agree on the diagnostics, and the outline then has no nodes and
 * no title. The figure tests read HTML, where a missing picture or caption is an empty result and
 * not an error.
 */
#include <gtest/gtest.h>

#include "format/svg/svg.hpp"
#include "outline_text.hpp"

namespace zenip::format::svg {
namespace {

// The element name is printed in the stereotype slot, so `a<rect>@1` is a rect with key `a` and a
// label equal to its key.
std::string parts_of(const std::string& text) { return test::nodes_text(mark_svg_parts(text)); }

// A `data-zenip-part` attribute wins over `id`, even when it is empty. A text outside any marked
// element gets a key of its own, `text:` plus its words with the white space collapsed; inside a
// marked element it serves as the label and makes no part. A repeated id keeps the first element,
// and content of `defs`, `clipPath` and `symbol` is left out.
TEST(SvgParts, MarksAndKeys) {
  struct Case {
    std::string text;
    std::string parts;
  };
  const std::vector<Case> cases = {
      // The root never is a part.
      {R"(<svg id="root"><rect id="a"/></svg>)", "a<rect>@1"},
      {R"(<svg><g data-zenip-part="box" id="other"><text>Label</text></g></svg>)", "box=Label<g>@1"},
      {R"(<svg><g data-zenip-part=""><rect/></g></svg>)", "<g>@1"},
      {R"(<svg><text> lone   words </text></svg>)", "text:lone words=lone words<text>@1"},
      {R"(<svg><g><text><tspan>a</tspan>b</text></g></svg>)", "text:a b=a b<text>@1"},
      {R"(<svg><text>   </text><text/></svg>)", ""},
      {R"(<svg><rect id="a"/><circle id="a"/></svg>)", "a<rect>@1"},
      {R"(<svg><defs><rect id="d"/></defs><clipPath><rect id="c"/></clipPath><g id="g"/></svg>)", "g<g>@1"},
      {R"(<svg><symbol id="s"><g><text>hidden</text></g></symbol></svg>)", ""},
      {R"(<svg><g id="p"><g><text>inner</text></g></g></svg>)", "p=inner<g>@1"},
      // Labels: a title child, else aria-label (even empty), else the text, else the key.
      {R"(<svg><g id="a"><title> Hi </title><text>x</text></g></svg>)", "a= Hi <g>@1"},
      {R"(<svg><g id="a" aria-label="Aria"><text>x</text></g></svg>)", "a=Aria<g>@1"},
      {R"(<svg><g id="a" aria-label=""><text>x</text></g></svg>)", "a=<g>@1"},
      {R"(<svg><g id="a"><title><b/>t</title>words</g></svg>)", "a=t words<g>@1"},
      {R"(<svg><rect id="a"/></svg>)", "a<rect>@1"},
      // Lines of the element's first character and of the position after its end.
      {"<svg>\n  <g id=\"a\">\n    <rect/>\n  </g>\n  <rect id=\"b\"\n/>\n</svg>", "a<g>@2-4, b<rect>@5-6"},
      // Names are compared by their local name.
      {R"(<s:svg xmlns:s="http://www.w3.org/2000/svg"><s:rect s:id="q"/></s:svg>)", "q<rect>@1"},
      // Entities of XML itself are read; the text is the decoded one.
      {R"(<svg><text>a &amp; b &#x41;</text></svg>)", "text:a & b A=a & b A<text>@1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parts_of(c.text), c.parts);
  }
}

TEST(SvgParts, TextIsCutToSixtyCharacters) {
  std::string words;
  // In UTF-8 `ä` takes two bytes, so `äb ` is 3 characters but 4 bytes. The 30 repeats make 90
  // characters, and the limit of 60 falls after 20 repeats, at byte 80. Counting bytes instead
  // would stop after 15 repeats. The key ends in a space, so nothing is trimmed after the cut.
  for (int i = 0; i < 30; ++i) words += "äb ";
  auto outline = mark_svg_parts("<svg><text>" + words + "</text></svg>");
  ASSERT_EQ(outline.nodes.size(), 1u);
  EXPECT_EQ(outline.nodes[0].key, "text:" + words.substr(0, 80));  // 20 times "äb " is 60 characters
}

// Only a title directly under the root counts, so the one inside `g` is passed over for the
// aria-label. A title holding just spaces still wins and leaves the outline without a title, while
// an empty `<title/>` lets the aria-label through.
TEST(SvgParts, Titles) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {R"(<svg><title> Name </title></svg>)", "Name"},
      {R"(<svg aria-label=" Aria "></svg>)", "Aria"},
      {R"(<svg aria-label="Aria"><title>  </title></svg>)", std::nullopt},
      {R"(<svg aria-label="Aria"><title/></svg>)", "Aria"},
      {R"(<svg aria-label="Aria"><g><title>Deep</title></g></svg>)", "Aria"},
      {R"(<svg/>)", std::nullopt},
  };
  for (const auto& [text, title] : cases) {
    auto outline = mark_svg_parts(text);
    EXPECT_EQ(outline.title, title) << text;
    EXPECT_EQ(outline.kind, "svg");
  }
}

TEST(SvgCheck, WellFormedness) {
  EXPECT_EQ(check_svg("<svg/>"), CheckOutcome(CheckPassed{}));
  // The root element need not be `svg`: the check is about well formed XML.
  EXPECT_EQ(check_svg("<?xml version=\"1.0\"?>\n<root><x/></root>"), CheckOutcome(CheckPassed{}));
  struct Case {
    std::string text;
    std::string message;
    std::uint32_t line;
  };
  const std::vector<Case> cases = {
      {"<svg>\n<g>\n</svg>", "this is not well formed SVG: mismatched tag", 3},
      {"", "this is not well formed SVG: no element found", 1},
      {"<svg/><svg/>", "this is not well formed SVG: junk after document element", 1},
      {"<svg>&nbsp;</svg>", "this is not well formed SVG: undefined entity", 1},
      {"<a:svg/>", "this is not well formed SVG: unbound prefix", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto outcome = check_svg(c.text);
    // Ends the test if the check passed, because std::get would throw on the other alternative.
    ASSERT_TRUE(std::holds_alternative<CheckDiagnostics>(outcome));
    const auto& diagnostics = std::get<CheckDiagnostics>(outcome).diagnostics;
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0], (model::Diagnostic{model::Severity::error, c.message, c.line}));
    auto outline = mark_svg_parts(c.text);
    EXPECT_EQ(outline.diagnostics, diagnostics);
    EXPECT_TRUE(outline.nodes.empty());
    EXPECT_EQ(outline.title, std::nullopt);
  }
}

// Document type declarations could expand entities without bound or read outside
// files: every form is refused before anything is expanded or opened.
TEST(SvgCheck, RefusesDocumentTypesAndEntities) {
  // The first two texts declare no entity and are refused all the same, so the declaration alone
  // is the reason.
  const std::vector<std::string> refused = {
      "<!DOCTYPE svg>\n<svg/>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n<svg/>",
      "<!DOCTYPE svg [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>\n<svg><text>&secret;</text></svg>",
      "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<svg><text id=\"t\">&c;</text></svg>",
      "<!DOCTYPE svg [<!ENTITY % remote SYSTEM \"http://127.0.0.1:9/x.dtd\"> %remote;]>\n<svg/>",
  };
  for (const auto& text : refused) {
    SCOPED_TRACE(text);
    auto outcome = check_svg(text);
    ASSERT_TRUE(std::holds_alternative<CheckDiagnostics>(outcome));
    const auto& diagnostic = std::get<CheckDiagnostics>(outcome).diagnostics.at(0);
    EXPECT_EQ(diagnostic.message, "this is not well formed SVG: a document type declaration is not allowed");
    auto outline = mark_svg_parts(text);
    EXPECT_TRUE(outline.nodes.empty());
    ASSERT_EQ(outline.diagnostics.size(), 1u);
  }
  auto outcome = check_svg("<?xml version=\"1.0\"?>\n\n<!DOCTYPE svg>\n<svg/>");
  EXPECT_EQ(std::get<CheckDiagnostics>(outcome).diagnostics.at(0).line, 3u);
}

// A walk that calls itself once per level could run out of stack at this depth. The `g` elements
// carry no id, so the text at the bottom is the single part.
TEST(SvgCheck, DeepNestingNeedsNoRecursion) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "<g>";
  text += "<text id=\"deep\">x</text>";
  for (int i = 0; i < 100000; ++i) text += "</g>";
  auto outline = mark_svg_parts("<svg>" + text + "</svg>");
  ASSERT_EQ(outline.nodes.size(), 1u);
  EXPECT_EQ(outline.nodes[0].key, "deep");
}

TEST(SvgFigures, SplitsHtmlIntoPictures) {
  // The first picture holds a nested `svg`, so it must end at the outer closing tag and not at the
  // first one. In its caption `&amp;lt;` is decoded once to `&lt;`; a second pass would turn it
  // into `<`. The last three openings add no picture: an uppercase `SVG`, a longer tag name and an
  // `svg` that is never closed.
  const std::string html =
      "<div><figure><svg viewBox=\"0 0 1 1\"><svg><rect/></svg></svg><figcaption>First <b>one</b> &amp; "
      "&amp;lt;x&amp;gt;</figcaption></figure>"
      "<figure><svg>\n<g/></svg><figcaption class=\"c\">  Second\n caption </figcaption></figure>"
      "<SVG></SVG><svgx></svgx><svg>never closed";
  auto figures = split_svg_figures(html);
  ASSERT_EQ(figures.size(), 2u);
  EXPECT_EQ(figures[0].svg, "<svg viewBox=\"0 0 1 1\"><svg><rect/></svg></svg>");
  EXPECT_EQ(figures[0].caption, "First one & &lt;x&gt;");
  EXPECT_EQ(figures[1].svg, "<svg>\n<g/></svg>");
  EXPECT_EQ(figures[1].caption, "Second caption");
  EXPECT_TRUE(split_svg_figures("<p>no pictures</p><svg").empty());
}

// The search stops at `</figure>`, so a picture without a caption does not take the one of the
// next figure. A blank or unclosed caption gives no value, not an empty string.
TEST(SvgFigures, Captions) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"<figcaption>a</figcaption>", "a"},
      {"</figure><figure><figcaption>later</figcaption>", std::nullopt},
      {"<figcaption>  </figcaption>", std::nullopt},
      {"<figcaption>open", std::nullopt},
      {"<figcaption", std::nullopt},
      {"<figcaption>1 > 0 &quot;q&quot; &#39;s&#39;</figcaption>", "1 0 \"q\" 's'"},
      {"nothing", std::nullopt},
  };
  for (const auto& [html, caption] : cases) EXPECT_EQ(figure_caption(html), caption) << html;
}

}  // namespace
}  // namespace zenip::format::svg
