// The readers of outside text (rule lines a human edits, the agents' answers, pages,
// word files) take whatever they are given: random and mutated texts for a bounded
// time must never crash them, and each keeps its promises.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "core/error.hpp"
#include "dictation/cleanup_prompt.hpp"
#include "dictation/dictionary_build.hpp"
#include "dictation/learning.hpp"
#include "dictation/rule_book.hpp"
#include "dictation/word_files.hpp"
#include "dictation/word_scanner.hpp"

namespace zenip::dictation {
namespace {

// Applies zero to ten random edits to a copy of the seed. They work on bytes, not characters, so
// the two- and three-byte letters in the alphabet can be cut apart and the readers also meet text
// that is not valid UTF-8.
std::string mutated(std::mt19937& random, const std::string& seed) {
  static const std::string alphabet = "-~!>re: `[]()<>#*_.\n\r\t\"\u201E\u00e4ABCxyz0123456789";
  std::string text = seed;
  std::uniform_int_distribution<int> edits(0, 10);
  for (int n = edits(random); n > 0; --n) {
    // The position may equal the size, which lets an insertion append. For erasing and overwriting
    // there is no byte at that position, so the edit does nothing.
    std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 3) {
      case 0:
        text.insert(at, 1, alphabet[random() % alphabet.size()]);
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1 + random() % 4);
        break;
      default:
        if (at < text.size()) text[at] = static_cast<char>(random());
    }
  }
  return text;
}

TEST(DictationReadersFuzz, NeverFailOnAnyText) {
  const std::vector<std::string> seeds = {
      "Jason -> JSON", "a ~> b -> c", "re:colou?r -> colour", "x !> y",
      "<rules>\n- `Kuba -> Cuba`\n</rules>", "<cleaned> Hello </cleaned>", "```text\nHello\n```",
      "Sure: [\"A\", \"B\"] done", "---\ntitle: x\n---\n# The **Superwhisper** app [Claude Code](https://x) `max_tokens`",
      "```\ncode\n```\n| a | b |\n|---|---|\nJIRA-12 snake_case --dry-run Jean-Luc",
  };
  // The fixed seed repeats the same sequence of texts in each run; the speed of the machine
  // decides only how far into it the two seconds reach.
  std::mt19937 random(20261218);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::size_t runs = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string text = mutated(random, seeds[random() % seeds.size()]);
    if (auto rule = parse_rule_line(text)) {
      EXPECT_FALSE(rule->heard.empty());
      EXPECT_FALSE(rule->correct.empty());
    }
    for (const auto& proposal : parse_rules_block(text)) EXPECT_NE(proposal.heard, proposal.correct);
    (void)parse_cleaned(text);
    (void)strip_code_fence(text);
    // Only Error counts as a refusal. Another exception type leaves the loop and fails the test.
    try {
      (void)parse_term_list(text);
    } catch (const Error&) {
      // a refusal is an answer
    }
    for (const auto& candidate : scan_page_words(text)) {
      EXPECT_GE(candidate.word.size(), 2u);
      // The bound is in bytes: 200 characters of at most four UTF-8 bytes each.
      EXPECT_LE(candidate.context.size(), 4 * 200u);
    }
    for (const auto& word : read_word_list(text)) EXPECT_FALSE(word.empty());
    (void)word_changes(text, mutated(random, text), {text});
    ++runs;
  }
  // A reader that became very slow would leave few rounds inside the time limit, and the checks
  // above would then prove little.
  EXPECT_GT(runs, 100u);
}

}  // namespace
}  // namespace zenip::dictation
