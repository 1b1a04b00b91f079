// The readers take whatever a command prints: random and mutated lines, bounded in
// time, must never crash a reader, break the excerpt cap or lose the counts' shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "progress/output_reader.hpp"

namespace zenip::progress {
namespace {

// The recorded outputs supply realistic lines, and the hand-written ones add edges: counts at the
// 32-bit maximum and above it, a lone or unfinished escape, and markers without the text that
// should follow them.
std::vector<std::string> seed_lines() {
  std::vector<std::string> lines;
  for (const char* name : {"node-tap.txt", "node-spec.txt", "cargo.txt", "gradle.txt", "gradle-devices.txt"}) {
    std::string text = fs::read_file(std::filesystem::path(ZENIP_FIXTURES_DIR) / "progress" / name);
    for (auto line : text::split_lines(text, text::LineEnds::final_feed_ends)) lines.emplace_back(line);
  }
  for (const char* line : {"::progress 4294967295/4294967295 x", "::progress 99999999999/1", "::fail ", "\x1b[", "\x1b",
                           "running 4294967295 tests", "Starting 4294967295 tests on d", "d Tests 1/2 completed. (",
                           "---", "...", "\xe2\x9c\x96 failing tests:", "test at ", "1..", "# todo 4294967295"}) {
    lines.emplace_back(line);
  }
  return lines;
}

// Takes its own copy of the line and makes zero to three edits. The inserted pieces are fragments
// of the formats' syntax, so a mutated line often still looks partly valid and gets further into a
// reader than pure noise would.
std::string mutate(std::string line, std::mt19937& random) {
  static const std::string pieces[] = {" ", " > ", " ... ", " # ", "(", ")", "/", "\xe2\x9c\x94 ", "\xe2\x84\xb9 ",
                                       "\x1b[", "\r", "---- ", " stdout ----", " tests completed", " FAILED", "+", "9"};
  std::uniform_int_distribution<int> action(0, 4);
  for (int i = std::uniform_int_distribution<int>(0, 3)(random); i > 0; --i) {
    // The upper bound includes line.size(), so an insertion can also land at the very end.
    std::size_t at = line.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, line.size())(random);
    switch (action(random)) {
      case 0: line.insert(at, pieces[random() % std::size(pieces)]); break;
      // erase stops at the end of the string when fewer bytes are left than asked for, and may cut
      // a multi-byte character in half.
      case 1: if (at < line.size()) line.erase(at, std::uniform_int_distribution<std::size_t>(1, 8)(random)); break;
      // This can insert a zero byte, a line feed or a byte that is not valid UTF-8, which is why
      // the test treats the line again before reading it.
      case 2: line.insert(at, 1, static_cast<char>(random() % 256)); break;
      case 3: line = line.substr(0, at); break;
      default: line.insert(0, std::string(random() % 6, ' ')); break;
    }
  }
  return line;
}

TEST(ReadersFuzz, RandomLinesKeepTheReadersSound) {
  const std::vector<std::string> seeds = seed_lines();
  // A fixed seed repeats the same sequence of lines, but the clock decides how far into it a run
  // gets.
  std::mt19937 random(20261217);
  // The clock is checked between rounds only, so a round that has begun still runs through all
  // five formats.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  std::size_t rounds = 0;
  while (std::chrono::steady_clock::now() < until) {
    for (const char* format : {"node", "cargo", "gradle", "lines", "junit"}) {
      auto reader = reader_for_format(format, "/nonexistent");
      StepCounts counts;
      // One reader and one set of counts take all 200 lines, so state left by one broken line
      // meets the next.
      for (std::uint32_t n = 1; n <= 200; ++n) {
        std::string line = mutate(seeds[random() % seeds.size()], random);
        std::replace(line.begin(), line.end(), '\n', ' ');  // the pumps cut lines at line feeds
        line = clean_output_line(text::from_utf8_lossy(line));
        std::uint8_t tone = reader->read_line(line, n, counts);
        ASSERT_LE(tone, 3) << format;
      }
      reader->finish(counts);
      for (const auto& failure : counts.failures) {
        // 24 lines joined by line feeds hold 23 of them.
        ASSERT_LE(std::count(failure.excerpt.begin(), failure.excerpt.end(), '\n'), 23) << format;
      }
      // Shortening a long line must not split a character, so the text shown as current has to
      // remain valid UTF-8.
      if (counts.current) {
        ASSERT_TRUE(text::is_valid_utf8(*counts.current)) << format;
      }
    }
    ++rounds;
  }
  EXPECT_GT(rounds, 0u);
}

}  // namespace
}  // namespace zenip::progress
