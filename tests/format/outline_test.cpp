/*
 * Checks the helpers that split a diagram into numbered lines, skip its front matter, cut comments
 * and match keywords, then the helper that collects nodes. Most tests loop over a table and print
 * the input on failure, so a new case is one more row. The node test instead depends on the order
 * of its calls, since each add_node works on the vector and index the earlier ones left.
 */
#include <gtest/gtest.h>

#include "format/outline.hpp"

namespace zenip::format {
namespace {

TEST(OutlineLines, SplitsAndNumbers) {
  auto lines = split_lines("a\r\nb\n\nc\rd\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "a");
  EXPECT_EQ(lines[1].text, "b");
  EXPECT_EQ(lines[2].text, "");
  // Only `\n` or `\r\n` ends a line, so a lone `\r` stays in the text.
  EXPECT_EQ(lines[3].text, "c\rd");
  EXPECT_EQ(lines[3].number, 4u);
  EXPECT_TRUE(split_lines("").empty());
  EXPECT_EQ(split_lines("\n").size(), 1u);
}

TEST(OutlineLines, FrontMatterLines) {
  // The count includes both fences. It is 0 when the closing fence is missing, when nothing stands
  // between the fences, and when the lines end in `\r\n`.
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"---\ntitle: x\n---\ngraph", 3},
      {"---\ntitle: x\n\n---\ngraph", 4},
      {"---\n\n---", 3},
      {"---\ntitle: x\n---", 3},
      {"---\ntitle: x\ngraph", 0},
      {"---\n---\ngraph", 0},
      {"---\r\ntitle: x\r\n---\r\ngraph", 0},
      {"graph\n---\n", 0},
      {"", 0},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(front_matter_lines(text), count) << text;
  auto lines = diagram_lines("---\ntitle: x\n---\ngraph");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].number, 4u);
}

TEST(OutlineLines, CutsComments) {
  EXPECT_EQ(cut_comment("A --> B %% note"), "A --> B ");
  // Quotes do not protect `%%`.
  EXPECT_EQ(cut_comment("A[\"50%% off\"]"), "A[\"50");
  EXPECT_EQ(cut_comment("%%"), "");
  EXPECT_EQ(cut_comment("100%"), "100%");
}

TEST(OutlineLines, MatchesKeywords) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"end", ""}, {"END", ""}, {"end;", ";"}, {"End x", " x"}, {"endless", std::nullopt},
      {"end_x", std::nullopt}, {"end9", std::nullopt}, {"endé", std::nullopt}, {"en", std::nullopt},
      {"end-->x", "-->x"},
  };
  for (const auto& [text, rest] : cases) {
    auto found = match_keyword(text, "end");
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, rest) << text;
  }
}

TEST(OutlineNodes, AddOrUpdate) {
  std::vector<model::OutlineNode> nodes;
  NodeIndex index;
  EXPECT_EQ(add_node(nodes, index, "A", std::nullopt, "G", 3), 0u);
  EXPECT_EQ(add_node(nodes, index, "B", "Bee", std::nullopt, 4), 1u);
  EXPECT_EQ(add_node(nodes, index, "A", "Label", "Other", 9), 0u);
  EXPECT_EQ(add_node(nodes, index, "a", std::nullopt, std::nullopt, 9), 2u);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0], (model::OutlineNode{.key = "A", .label = "Label", .stereotype = std::nullopt, .group = "G",
                                          .start_line = 3, .end_line = 3, .members = {}}));
  EXPECT_EQ(nodes[1].label, "Bee");
  EXPECT_EQ(nodes[2].label, "a");
  add_node(nodes, index, "B", std::nullopt, std::nullopt, 10);
  EXPECT_EQ(nodes[1].label, "Bee");
}

}  // namespace
}  // namespace zenip::format
