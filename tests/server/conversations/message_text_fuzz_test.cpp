// The readers of message texts that agents and humans write, fed random texts for a
// bounded time: marks are found and rewritten without failing, and putting a block's
// own text back between its fences leaves the message as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "server/conversations/mark_numbers.hpp"
#include "server/documents/message_fences.hpp"

namespace zenip::server {
namespace {

std::string random_text(std::mt19937& random, std::string_view alphabet, std::size_t longest) {
  std::uniform_int_distribution<std::size_t> length(0, longest);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::string text(length(random), ' ');
  for (char& c : text) c = alphabet[pick(random)];
  return text;
}

TEST(MessageTextFuzz, RandomTextsReadWithoutFailing) {
  std::mt19937 random(55);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  std::size_t rounds = 0;
  while (std::chrono::steady_clock::now() < until) {
    ++rounds;
    const std::string marks = random_text(random, "[]0123456789`\\\n:(x~", 80);
    const auto rewrite = rewrite_reply_marks(marks, {4, 5, 9});
    if (rewrite.text) {
      EXPECT_EQ(std::count(rewrite.text->begin(), rewrite.text->end(), '['), std::count(marks.begin(), marks.end(), '['))
          << marks;
    }
    // No indentation and no carriage returns: a block's own text put back changes nothing.
    const std::string body = random_text(random, "`~\nhttpxab", 120);
    for (const auto& block : message_fenced_blocks(body)) {
      EXPECT_EQ(replace_message_block(body, block, block.text), body) << body;
    }
  }
  EXPECT_GT(rounds, 100u);
}

}  // namespace
}  // namespace zenip::server
