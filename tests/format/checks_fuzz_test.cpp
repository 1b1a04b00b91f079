// Bounded, seeded random inputs for the readers behind validation: Mermaid's refusal
// messages, queue, setup and progress blocks, and the code fences of a page. None may
// crash or give a result that breaks its rules.
#include <gtest/gtest.h>

#include <random>

#include "render/code_marks.hpp"
#include "format/block_checks.hpp"
#include "format/mermaid/checker.hpp"
#include "format/outline.hpp"

namespace zenip::format {
namespace {

constexpr int fuzz_rounds = 3000;

// Joins 0 to 23 pieces, about one in four a raw byte and the rest tokens. The engine is taken by
// reference so that each call goes on where the last one stopped; with a copy, the message and the
// text of a round would come from the same draws.
std::string random_text(std::mt19937& random, const std::vector<std::string>& tokens) {
  std::string text;
  const int pieces = static_cast<int>(random() % 24);
  for (int i = 0; i < pieces; ++i) {
    if (random() % 4 == 0) {
      text += static_cast<char>(random() % 256);
    } else {
      text += tokens[random() % tokens.size()];
    }
  }
  return text;
}

TEST(ChecksFuzz, RefusalDiagnosticsStayWithinTheText) {
  // The seed is fixed and std::mt19937 gives the same numbers on every platform, so a failing
  // round comes back on the next run.
  std::mt19937 random(20261217);
  // `4294967296` is one more than a 32-bit line number can hold, so after " error on line " it
  // tries what happens when the number in a message overflows.
  const std::vector<std::string> tokens = {" error on line ", "Error at line ", ", column ", "Parse", "2", "4294967296", "99", "\n", "\r\n",
                                           " ", "---\n", "title: x\n", "flowchart TD\n", "\xC2\xA0", ":"};
  for (int round = 0; round < fuzz_rounds; ++round) {
    std::string message = random_text(random, tokens);
    std::string text = random_text(random, tokens);
    auto diagnostic = mermaid::mermaid_refusal_diagnostic(message, text);
    EXPECT_EQ(diagnostic.severity, model::Severity::error);
    if (diagnostic.line) {
      EXPECT_LE(*diagnostic.line, std::max<std::size_t>(split_lines(text).size(), 1)) << message;
    }
    EXPECT_EQ(diagnostic.message.find('\n'), std::string::npos);
  }
}

TEST(ChecksFuzz, BlockChecksGiveErrorsWithinTheBlock) {
  std::mt19937 random(7);
  const std::vector<std::string> tokens = {"name", "mark", "step", "id", "ids", "title", ":", "\n", "#", " ",
                                           "[", "]", ",", "\"", "'", "/", "guide", "e2e", "\xE2\x80\x80"};
  for (int round = 0; round < fuzz_rounds; ++round) {
    std::string text = random_text(random, tokens);
    // One more than the newlines: `name\nid` has two lines, and a text that ends in a newline has
    // an empty last one.
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    for (const auto& diagnostics : {check_queue_block(text), check_setup_block(text), check_progress_block(text)}) {
      for (const auto& diagnostic : diagnostics) {
        EXPECT_EQ(diagnostic.severity, model::Severity::error);
        // An error about a missing key carries no line, so the range is checked only where there
        // is one.
        if (diagnostic.line) {
          EXPECT_GE(*diagnostic.line, 1U);
          EXPECT_LE(*diagnostic.line, lines);
        }
      }
    }
    for (const auto& id : progress_run_ids(text)) EXPECT_FALSE(id.empty());
  }
}

TEST(ChecksFuzz, CodeFencesStayWithinTheText) {
  std::mt19937 random(11);
  const std::vector<std::string> tokens = {"```", "~~~", "````", "\n", "  ", "kt", " marks=", "1,2", " source=",
                                           "a.kt:3-L9", "#L4", " note=\"", "3 x: y", "\"", " diff", "@@ +5 @@\n",
                                           "-", "\t", "\xC2\xA0", "="};
  for (int round = 0; round < fuzz_rounds; ++round) {
    std::string text = random_text(random, tokens);
    std::size_t lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    std::uint32_t previous = 0;
    for (const auto& block : render::read_code_marks(text)) {
      // Since `previous` starts at 0, this asks for lines counted from 1 and for blocks in
      // strictly rising order, no two on the same line.
      EXPECT_GT(block.line, previous);
      EXPECT_LE(block.line, lines);
      EXPECT_LE(block.lines.size(), lines - block.line + 1);
      previous = block.line;
    }
    (void)render::parse_fence_options(text);
  }
}

}  // namespace
}  // namespace zenip::format
