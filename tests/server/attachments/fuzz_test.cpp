// Seeded random texts through the pure rules of attachments, mentions and fenced
// blocks: nothing crashes, and what they answer stays in range.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text.hpp"
#include "format/chars.hpp"
#include "questions/fenced_blocks.hpp"
#include "server/attachments/attachments.hpp"
#include "server/threads/mentions.hpp"

namespace zenip::server::testing {
namespace {

// Builds texts from pieces that matter to the parsers, such as fences, mention names, path
// separators, both line endings and broken UTF-8 bytes, and checks general bounds instead of exact
// answers. Each round sends one text through name cleaning, mention search and fence search, and a
// failed ASSERT ends the whole run.
std::string random_text(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"@", "alex", "alex-2", "`", "```", "~~~", "\n", "\r\n", ">", " ",
                                                  "/", "\\", ".", "-", "_", "ä", "✅", "\xff", "\xc3", "name", "a@b"};
  std::uniform_int_distribution<std::size_t> length(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string text;
  for (std::size_t i = length(random); i > 0; --i) text += pieces[pick(random)];
  return text;
}

TEST(AttachmentFuzz, RandomTextsStayInRange) {
  // The fixed seed repeats the same texts from run to run, though another standard library's
  // distributions may pick others.
  std::mt19937 random(20261217);
  const std::vector<std::string> names = {"alex", "alex-2", "bea"};
  for (int round = 0; round < 5000; ++round) {
    const std::string text = random_text(random);
    SCOPED_TRACE(text::debug_quoted(text));

    const std::string cleaned = clean_attachment_name(text);
    // Holds for an empty text too, which a length of 0 gives.
    ASSERT_FALSE(cleaned.empty());
    ASSERT_TRUE(text::is_valid_utf8(cleaned));
    ASSERT_LE(format::decode_chars(cleaned).size(), 96u);
    ASSERT_EQ(cleaned.find_first_of("/\\"), std::string::npos);
    ASSERT_NE(cleaned, "..");
    ASSERT_EQ(format::decode_chars(attachment_name_chars(text)).size(), format::decode_chars(text).size());

    for (const auto& found : find_mentions(text, names)) {
      ASSERT_NE(std::find(names.begin(), names.end(), found), names.end());
    }
    // A trailing newline counts as opening one more line, so this is an upper bound.
    std::uint32_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    std::uint32_t after = 0;
    for (const auto& block : questions::find_fenced_blocks(text)) {
      // Starting `after` at 0 requires lines counted from 1, and carrying it on keeps blocks in
      // order without sharing a line.
      ASSERT_GT(block.first, after);
      ASSERT_LT(block.first, block.last);
      ASSERT_LE(block.last, lines);
      after = block.last;
    }
  }
}

}  // namespace
}  // namespace zenip::server::testing
