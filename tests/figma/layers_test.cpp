// The element tree of an exported component and the layers comments point at.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "figma/layers.hpp"
#include "figma_fixture.hpp"

namespace zenip::figma {
namespace {

// Keeps the order of the layers, so one comparison checks both which layers there are and how they
// follow each other.
std::vector<std::string> keys_of(const std::vector<FigmaLayer>& layers) {
  std::vector<std::string> out;
  for (const auto& layer : layers) out.push_back(layer.key);
  return out;
}

std::vector<std::string> labels_of(const std::vector<FigmaLayer>& layers) {
  std::vector<std::string> out;
  for (const auto& layer : layers) out.push_back(layer.label);
  return out;
}

std::vector<FigmaLayer> layers_in(std::string_view html) { return layers_of(parse_layer_html(html)); }

// The section has no `data-name`, so it is no layer itself. It still appears in the keys by its
// tag, while the labels skip it. Only siblings with the same name are numbered, which is why
// `Card` has no `[1]`.
TEST(FigmaLayers, KeysCountSiblingsAndLabelsNameTheMarkedLayersOnTheWay) {
  const auto layers = layers_in(
      "<div data-name=\"Card\" data-node-id=\"1:2\"><section><button data-name=\"Button\">Save</button>"
      "<button data-name=\"Button\" data-node-id=\"1:4\">Cancel  \n it</button></section></div>");
  EXPECT_EQ(keys_of(layers), (std::vector<std::string>{"Card", "Card/section/Button[1]", "Card/section/Button[2]"}));
  // A label quotes the text of everything inside the layer. The two button texts are joined
  // without a space, and the run of white space before `it` shrinks to one.
  EXPECT_EQ(labels_of(layers), (std::vector<std::string>{"Card: \"SaveCancel it\"", "Card \xE2\x80\xBA Button: \"Save\"",
                                                         "Card \xE2\x80\xBA Button: \"Cancel it\""}));
  EXPECT_EQ(layers[0].node_id, "1:2");
  // A layer without its own node id does not inherit the one of its parent.
  EXPECT_FALSE(layers[1].node_id);
  EXPECT_EQ(layers[2].node_id, "1:4");
}

// A caption is the name if there is one, else the text, else the tag. Element 0 is a root above
// the markup, so `main` is element 1. The stray `</p>` after the div adds no element, which keeps
// the count at 8.
TEST(FigmaLayers, CaptionsComeFromNamesTextOrTags) {
  const auto document = parse_layer_html(
      "<main><p>Hello <b>you</b></p><p>x<div>y</div></p><span data-name=\"\">  </span>"
      "<i>\xF0\x9F\x98\x80" + std::string(39, 'a') + "</i></main>");
  const auto captions = element_captions(document);
  ASSERT_EQ(captions.size(), 8u);
  EXPECT_EQ(captions[1], "main");
  EXPECT_EQ(captions[2], "Hello you");
  EXPECT_EQ(captions[4], "x");  // the div closed the paragraph first
  // An empty name and blank text both count as missing, so the tag is left.
  EXPECT_EQ(captions[6], "span");
  // The text is an emoji and 39 letters; the caption drops the last letter and keeps the four
  // bytes of the emoji together.
  EXPECT_EQ(captions[7], "\xF0\x9F\x98\x80" + std::string(38, 'a'));
}

// An svg inside another element gives no layer, nor does anything within it, but one at the top
// does. `br` takes no children, so the span after it is its sibling. The second top `A` yields no
// layer, yet it makes the first one `A[1]`.
TEST(FigmaLayers, SvgInsidesAreNoLayersAndOnlyTheFirstTopElementCounts) {
  auto layers = layers_in(
      "<!doctype html><!-- c --><div data-name=\"A\"><svg data-name=\"Icon\"><path data-node-id=\"9\"/>"
      "<g data-name=\"G\"/></svg><br data-name=\"Br\"><span data-name=\"S\">t</span></div><div data-name=\"A\"/>");
  EXPECT_EQ(keys_of(layers), (std::vector<std::string>{"A[1]", "A[1]/Br", "A[1]/S"}));
  layers = layers_in("<svg data-name=\"Logo\"><rect data-name=\"R\"/></svg>");
  EXPECT_EQ(keys_of(layers), std::vector<std::string>{"Logo"});
  EXPECT_TRUE(layers_in("just text").empty());
  EXPECT_TRUE(layers_in("").empty());
  // With 81 characters the text is too long to quote, so the label is the name alone.
  const std::string long_text(81, 'x');
  EXPECT_EQ(labels_of(layers_in("<p data-name=\"P\">" + long_text + "</p>")), std::vector<std::string>{"P"});
}

// The body of a script is plain text up to its end tag in any letter case, so `<b>` there is no
// element. That leaves the root, div, script, p and inner div: five.
TEST(FigmaLayerHtml, ReadingFollowsTheFewRulesItKeeps) {
  auto document = parse_layer_html("<div><script>a <b> c</SCRIPT><p data-name=\"x &amp; y\"><div>z</div>");
  ASSERT_EQ(document.elements.size(), 5u);
  EXPECT_EQ(element_text(document, 2), "a <b> c");
  EXPECT_EQ(document.elements[3].data_name, "x & y");
  EXPECT_EQ(document.elements[4].parent, 1u);  // the div closed the paragraph
  // Inside an svg a div does not close an open paragraph, so here it stays its child. The last tag
  // has no `>` and still counts, and of two attributes with the same name the first wins.
  document = parse_layer_html("<svg><p><div></div></p></svg><div DATA-NAME='q' data-name=\"r\"");
  EXPECT_TRUE(document.elements[2].in_svg);
  EXPECT_EQ(document.elements[3].parent, 2u);
  EXPECT_EQ(document.elements.back().data_name, "q");
  // A `<` before a space or digit is text. An end tag that matches nothing vanishes, leaving the
  // spaces on both sides of it.
  document = parse_layer_html("a < b <3 </nothing> c");
  EXPECT_EQ(element_text(document, 0), "a < b <3  c");
}

TEST(FigmaLayerHtml, ReferencesDecodeOnlyWhole) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The semicolon may be missing at the end of the text but not before a further letter or digit,
  // as in `&amp1`. Names are case-sensitive. Surrogates and numbers above 0x10FFFF are no
  // characters, so those references stay as written.
  const Case cases[] = {{"&amp;", "&"},          {"a &amp", "a &"},        {"&#x41;&#65", "AA"},
                        {"&amp1", "&amp1"},      {"&#xD800;", "&#xD800;"}, {"&hellip;&euro;", "\xE2\x80\xA6\xE2\x82\xAC"},
                        {"&AMP;", "&AMP;"},      {"& x", "& x"},           {"&#x110000;", "&#x110000;"}};
  for (const auto& c : cases) EXPECT_EQ(decode_html_entities(c.in), c.out) << c.in;
}

TEST(FigmaLayerHtml, RandomMarkupNeverFails) {
  std::mt19937 random(7);
  const std::string alphabet = "<>/=\"'&;#!-?abpdivsgcrt \n\xE2\x80\xA8\xEF\xBB\xBF";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string html;
    const std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) html += alphabet[random() % alphabet.size()];
    const auto document = parse_layer_html(html);
    ASSERT_FALSE(document.elements.empty());
    // Each parent comes before its children in the list. A walk up the parents therefore ends at
    // element 0 and cannot loop.
    for (std::size_t i = 1; i < document.elements.size(); ++i) ASSERT_LT(document.elements[i].parent, i);
    (void)layers_of(document);
  }
}

using FigmaBlockLayers = testing::FigmaHome;

// A block with no `src`, one with an absolute path and one naming a missing file all give no
// value, which is different from an empty list of layers.
TEST_F(FigmaBlockLayers, TheFixtureBlockGivesCardAndItsButtonsAndUnreadableExportsNone) {
  auto layers = read_figma_layers("src: html/card.html\n", {book(), book()});
  ASSERT_TRUE(layers);
  EXPECT_EQ(keys_of(*layers), (std::vector<std::string>{"Card", "Card/Button[1]", "Card/Button[2]"}));
  EXPECT_FALSE(read_figma_layers("theme: x\n", {book(), book()}));
  EXPECT_FALSE(read_figma_layers("src: /etc/passwd\n", {book(), book()}));
  EXPECT_FALSE(read_figma_layers("src: missing.html\n", {book(), book()}));
}

}  // namespace
}  // namespace zenip::figma
