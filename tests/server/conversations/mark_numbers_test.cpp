// A reply's marks read in the conversation's numbering: rewritten when the text uses
// the reply's own numbers, left alone when it uses the conversation's, left with a
// notice when mixed; code, escapes and links are no marks.
#include <gtest/gtest.h>

#include "server/conversations/mark_numbers.hpp"

namespace zenip::server {
namespace {

TEST(ReplyMarks, RewritesTheRepliesOwnNumbering) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> numbers;
    std::optional<std::string> rewritten;
    std::optional<std::string> notice;
  };
  const std::string notice_1 =
      "[1] points at reference 1 of the conversation, your references are [4], [5]. zenip left the numbers as you "
      "wrote them.";
  const Case cases[] = {
      {"see [1] and [2]", {5, 4}, "see [4] and [5]", std::nullopt},
      {"see [4] and [5]", {4, 5}, std::nullopt, std::nullopt},
      {"see [1] and [5]", {4, 5, 5}, std::nullopt, notice_1},
      {"see [7]", {4, 5}, std::nullopt, std::nullopt},
      {"see [1] and [2]", {1, 2}, std::nullopt, std::nullopt},
      {"no marks", {4, 5}, std::nullopt, std::nullopt},
      {"[1] twice [1]", {4, 5}, "[4] twice [4]", std::nullopt},
      {"[01] counts, [1a] and [] do not", {4, 5}, "[4] counts, [1a] and [] do not", std::nullopt},
      {"[2] but not [12345678901]", {4, 5}, "[5] but not [12345678901]", std::nullopt},
      {"[1] `[2]` \\[2] [2](x) [2][y]\n[2]: http://x\n", {4, 5}, "[4] `[2]` \\[2] [2](x) [2][y]\n[2]: http://x\n",
       std::nullopt},
      {"[1]\n```\n[2]\n```\n[2]", {4, 5}, "[4]\n```\n[2]\n```\n[5]", std::nullopt},
      {"````\n[1]\n`````\n[2]\n  ````  \n[1]", {4, 5}, "````\n[1]\n`````\n[2]\n  ````  \n[4]", std::nullopt},
      {"``a ` [1]`` [2]", {4, 5}, "``a ` [1]`` [5]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto rewrite = rewrite_reply_marks(c.text, c.numbers);
    EXPECT_EQ(rewrite.text, c.rewritten);
    EXPECT_EQ(rewrite.notice, c.notice);
  }
}

}  // namespace
}  // namespace zenip::server
