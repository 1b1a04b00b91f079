// The "key: value" body of a figma block.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "figma/block_text.hpp"
#include "integrations/figma_url.hpp"

namespace zenip::figma {
namespace {

// `src`, `width` and `node` match in any letter case. Every other key in this body becomes a
// choice and keeps its own spelling. When a key comes twice the later line wins, so `b.html`
// replaces `a.html`.
TEST(FigmaBlockText, KeysIgnoreCaseAndChoicesKeepTheirLines) {
  const auto block = parse_figma_block(
      "SRC: a.html\r\nWidth: 12\nTheme: Dark # the dark one\n # note\n#see: x\n: y\nsrc: b.html\nnode: https://f #x\n");
  EXPECT_EQ(block.src, "b.html");
  EXPECT_EQ(block.width, 12u);
  EXPECT_EQ(block.node, "https://f");
  // ` # note` leaves neither a choice nor a warning, because a `#` after white space starts a
  // comment. `#see` has nothing before it, so it is an ordinary key, and `: y` gives a choice with
  // an empty name.
  ASSERT_EQ(block.choices.size(), 3u);
  EXPECT_EQ(block.choices[0].collection, "Theme");
  EXPECT_EQ(block.choices[0].mode, "Dark");
  EXPECT_EQ(block.choices[0].line, 3u);
  EXPECT_EQ(block.choices[1].collection, "#see");
  EXPECT_EQ(block.choices[2].collection, "");
  EXPECT_TRUE(block.diagnostics.empty());
}

TEST(FigmaBlockText, WidthsReadOrWarn) {
  struct Case {
    const char* value;
    std::optional<std::uint32_t> width;
  };
  // Trailing `px` is dropped even when doubled, and a plus sign is accepted. 4294967295 is the
  // largest 32-bit value; one more must warn and leave the width unset, not wrap round to 0.
  const Case cases[] = {{"357px", 357},  {"357 px", 357}, {"+357", 357},        {"12pxpx", 12},
                        {"-1", {}},      {"35.5", {}},    {"px", {}},           {"", {}},
                        {"4294967296", {}}, {"4294967295", 4294967295u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto block = parse_figma_block(std::string("width: ") + c.value);
    EXPECT_EQ(block.width, c.width);
    if (!c.width) {
      ASSERT_EQ(block.diagnostics.size(), 1u);
      EXPECT_EQ(block.diagnostics[0].message, std::string("width `") + c.value + "` is no number of pixels");
      EXPECT_EQ(block.diagnostics[0].line, 1u);
      EXPECT_EQ(block.diagnostics[0].severity, model::Severity::warning);
    }
  }
}

TEST(FigmaBlockText, ALineWithoutAColonIsAWarning) {
  const auto block = parse_figma_block("\n# note\n");
  ASSERT_EQ(block.diagnostics.size(), 1u);
  EXPECT_EQ(block.diagnostics[0].message, "`# note` is no `key: value`");
  EXPECT_EQ(block.diagnostics[0].line, 2u);
  EXPECT_FALSE(parse_figma_block("").src);
}

}  // namespace
}  // namespace zenip::figma

namespace zenip::figma {
namespace {

// Block bodies and links are written by agents: random ones never fail and keep the
// readers' promises.
TEST(FigmaOutsideInput, RandomBodiesAndLinksReadWithoutFailing) {
  // The seed is fixed but the loop ends by the clock, so each run walks the same sequence and only
  // its length differs.
  std::mt19937 random(11);
  // Bytes are drawn singly, so the multi-byte character at the end can arrive in pieces.
  const std::string alphabet = "src:nodefilwth #-+0123456789pxabc/?&=%3A\r\n\t:figma.com/design\xE2\x80\x83";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string text;
    const std::size_t length = random() % 120;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const auto block = parse_figma_block(text);
    for (const auto& choice : block.choices) ASSERT_GE(choice.line, 1u);
    // Links write node ids with a dash, as in `1-2`; one that was read must not keep it.
    if (auto link = integrations::parse_figma_url(text); link && link->node_id) {
      ASSERT_EQ(link->node_id->find('-'), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zenip::figma
