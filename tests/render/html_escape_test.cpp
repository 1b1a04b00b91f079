// Escaping text for HTML: & < > and " become entities wherever they stand, also across
// the chunks the scan reads at once; every other byte stays as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/html_writer.hpp"

namespace zenip::render {
namespace {

std::string escaped(std::string_view text) {
  std::string out = "<kept>";
  append_escaped(out, text);
  return out.substr(6);
}

TEST(HtmlEscape, FourCharactersBecomeEntities) {
  struct Case {
    std::string text;
    std::string html;
  };
  const std::string run15(15, 'a');
  const std::string run16(16, 'b');
  const std::vector<Case> cases = {
      {"", ""},
      {"plain words", "plain words"},
      {"a & b", "a &amp; b"},
      {"<p class=\"x\">", "&lt;p class=&quot;x&quot;&gt;"},
      {"&&&&", "&amp;&amp;&amp;&amp;"},
      {run15 + "<", run15 + "&lt;"},              // the last byte of a chunk
      {run16 + ">", run16 + "&gt;"},              // the first byte after one
      {run16 + run16 + "\"" + run15, run16 + run16 + "&quot;" + run15},
      {"<" + run16 + run16 + "&", "&lt;" + run16 + run16 + "&amp;"},
      {"caf\xC3\xA9 & \xE2\x80\x94 '", "caf\xC3\xA9 &amp; \xE2\x80\x94 '"},  // UTF-8 and ' unchanged
      {std::string("a\0<b", 4), std::string("a\0&lt;b", 7)},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped(c.text), c.html) << c.text;
}

TEST(HtmlEscape, EveryPlaceInALongText) {
  // One special character at each offset of a 70-byte text.
  for (std::size_t at = 0; at < 70; ++at) {
    for (char special : {'&', '<', '>', '"'}) {
      std::string text(70, 'x');
      text[at] = special;
      std::string entity = special == '&' ? "&amp;" : special == '<' ? "&lt;" : special == '>' ? "&gt;" : "&quot;";
      EXPECT_EQ(escaped(text), std::string(at, 'x') + entity + std::string(69 - at, 'x')) << at << special;
    }
  }
}

TEST(HtmlEscape, TwoSpecialsAnywhereInTextsOfEveryLengthAroundTheChunks) {
  // The scan reads sixteen bytes at a time and the bytes after the last whole sixteen
  // in the sixteen that end the text; it goes on after each special it finds.
  auto entity = [](char c) { return c == '&' ? std::string("&amp;") : std::string("&quot;"); };
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t first = 0; first < length; ++first) {
      for (std::size_t second = first; second < length; ++second) {
        std::string text(length, 'x');
        text[first] = '&';
        text[second] = '"';
        std::string expected;
        for (char c : text) expected += c == 'x' ? std::string(1, c) : entity(c);
        ASSERT_EQ(escaped(text), expected) << length << " " << first << " " << second;
      }
    }
  }
}

}  // namespace
}  // namespace zenip::render
