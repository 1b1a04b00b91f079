// Figma links and bare keys to a file key and a node id.
#include <gtest/gtest.h>

#include "integrations/figma_url.hpp"

namespace zenip::integrations {
namespace {

TEST(FigmaUrl, LinksAndKeysGiveTheKeyAndTheNode) {
  struct Case {
    const char* text;
    std::optional<FigmaUrl> expected;
  };
  // The kind of link is matched in its exact case, so "Design" and "files" give nothing. In the
  // node id each "-" becomes ":", as 12-345 gives 12:345, and %3A and %3B are decoded in upper
  // case only. Text that is no link counts as a key once trimmed, provided it holds nothing but
  // letters and digits.
  const Case cases[] = {
      {"https://www.figma.com/design/KEY1/Title?node-id=12-345&t=x", FigmaUrl{"KEY1", "12:345"}},
      {"https://figma.com/file/KEY1/Title?node-id=12-345", FigmaUrl{"KEY1", "12:345"}},
      {"http://x.figma.com/proto/KEY1", FigmaUrl{"KEY1", std::nullopt}},
      {"figma.com/board/KEY1/T", FigmaUrl{"KEY1", std::nullopt}},
      {"https://www.figma.com/files/KEY1/T", std::nullopt},
      {"https://www.figma.com/Design/KEY1/T", std::nullopt},
      {"https://www.figma.com/design", std::nullopt},
      {"https://www.figma.com/design/", FigmaUrl{"", std::nullopt}},
      {"https://www.figma.com/design/K?node-id=12%3A345", FigmaUrl{"K?node-id=12%3A345", "12:345"}},
      {"https://www.figma.com/design/K/T?node-id=I5-6%3B7-8", FigmaUrl{"K", "I5:6;7:8"}},
      {"https://www.figma.com/design/K/T?node-id=1%3a2", FigmaUrl{"K", "1%3a2"}},
      {"https://www.figma.com/design/K/T#node-id=3-4#x", FigmaUrl{"K", "3:4#x"}},
      {"https://www.figma.com/design/A/figma.com/design/B", FigmaUrl{"A", std::nullopt}},
      {"  AbC123 \n", FigmaUrl{"AbC123", std::nullopt}},
      {"Ab-C", std::nullopt},
      {"Ab C", std::nullopt},
      {"", std::nullopt},
      {"../x", std::nullopt},
  };
  for (const auto& c : cases) {
    // The parsed value alone would not tell which link failed, so the text goes with each failure.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_figma_url(c.text), c.expected);
  }
}

TEST(FigmaUrl, OnlyPlainKeysNameFolders) {
  // parse_figma_url can return an empty key, for a link that ends in "design/", so the empty one
  // is turned down here along with those that would lead to another folder.
  for (const char* key : {"", ".", "..", "a/b", "a\\b", "a:b"}) EXPECT_FALSE(is_folder_key(key)) << key;
  EXPECT_TRUE(is_folder_key("AbC123"));
}

}  // namespace
}  // namespace zenip::integrations
