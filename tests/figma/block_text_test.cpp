// The "key: value" body of a figma block.
#include <gtest/gtest.h>

#include "figma/block_text.hpp"

namespace zenip::figma {
namespace {

TEST(FigmaBlockText, KeysIgnoreCaseAndChoicesKeepTheirLines) {
  const auto block = parse_figma_block(
      "SRC: a.html\r\nWidth: 12\nTheme: Dark # the dark one\n # note\n#see: x\n: y\nsrc: b.html\nnode: https://f #x\n");
  EXPECT_EQ(block.src, "b.html");
  EXPECT_EQ(block.width, 12u);
  EXPECT_EQ(block.node, "https://f");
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
