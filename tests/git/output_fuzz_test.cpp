// The readers of git's output take whatever a program prints: random and mutated
// texts for a bounded time must never crash them, and each keeps its promises.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "git/files_at_commit.hpp"
#include "git/program_queries.hpp"
#include "git/review_diff.hpp"
#include "git/worktrees.hpp"

namespace zenip::testing {
namespace {

// Applies zero to eight edits to a copy of the seed, so some runs read the seed unchanged. Each
// edit inserts a character, erases up to four, or overwrites one with an arbitrary byte.
std::string mutated(std::mt19937& random, const std::string& seed) {
  // The explicit length carries the string past its NUL, where a plain literal would end.
  // Characters that occur more than once are drawn more often.
  static const std::string alphabet = std::string("@@ -+\n\0\x1e\x1f 0123456789abc:diff --git worktree branch refs/heads/", 55);
  std::string text = seed;
  std::uniform_int_distribution<int> edits(0, 8);
  for (int n = edits(random); n > 0; --n) {
    // The position may equal the size, which suits an insertion at the end; erasing and
    // overwriting check for it and then do nothing.
    std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    char c = alphabet[random() % alphabet.size()];
    switch (random() % 3) {
      case 0:
        text.insert(at, 1, c);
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

TEST(GitOutputFuzz, ReadersNeverFailOnAnyText) {
  const std::vector<std::string> seeds = {
      "diff --git a/x b/x\n--- a/x\n+++ b/x\n@@ -1,3 +1,4 @@ fn a()\n ctx\n-old\n+new\n+more\n\\ No newline\n",
      std::string("M\0a.txt\0R087\0old\0new\0", 22),
      "worktree /a\nHEAD 0123\nbranch refs/heads/main\n\nworktree /b\ndetached\n",
      "0123 blob 3\nabc\nx missing\n0124 blob 10\nshort",
      "main\x1f" "abc\x1f" "17\x1f/w\n",
  };
  // A fixed seed repeats the same sequence of texts; the clock decides only how far a run gets.
  std::mt19937 random(7);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  std::size_t runs = 0;
  git::NameStatus entry{"M", "x", std::nullopt};
  while (std::chrono::steady_clock::now() < until) {
    std::string text = mutated(random, seeds[runs % seeds.size()]);
    for (const auto& section : git::split_patch_sections(text)) {
      auto file = git::parse_patch_section(entry, section);
      if (file.large || file.binary) {
        EXPECT_TRUE(file.hunks.empty());
      }
    }
    // The whole text also goes in unsplit, so the section reader meets input without a proper
    // header.
    git::parse_patch_section(entry, text);
    git::parse_name_status(text);
    git::parse_worktree_list(text);
    git::read_generated_paths(text);
    git::parse_branch_line(text);
    git::parse_remote_url_line(text);
    // Three answers are due however broken the text is, since callers match answers to paths by
    // position.
    EXPECT_EQ(git::read_batch_answers(text, 3).size(), 3u);
    ++runs;
  }
  EXPECT_GT(runs, 100u);
}

}  // namespace
}  // namespace zenip::testing
