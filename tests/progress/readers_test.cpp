// The output readers on recorded outputs of each format, and the rules they share.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/fs.hpp"
#include "core/text.hpp"
#include "progress/line_ends.hpp"
#include "progress/output_reader.hpp"

namespace zenip::progress {
namespace {

// The name may also be a folder, as for the junit reports.
std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ZENIP_FIXTURES_DIR) / "progress" / name;
}

// Keeps the counts and tones together so that a test can check both after one pass. The tone of
// line n is at index n - 1.
struct Followed {
  StepCounts counts;
  std::vector<std::uint8_t> tones;  // per line, from line 1
};

// Feeds the recorded output line by line, numbered from 1, then finishes.
Followed follow(const std::string& format, const std::string& file,
                const std::optional<std::string>& junit = std::nullopt) {
  auto reader = reader_for_format(format, junit);
  EXPECT_NE(reader, nullptr);
  Followed followed;
  std::string text = fs::read_file(fixture(file));
  std::uint32_t n = 0;
  // Each line is cleaned before it is read, so the recordings may contain colour codes. ++n gives
  // the first line number 1, in step with the tones.
  for (auto line : text::split_lines(text, text::LineEnds::final_feed_ends)) {
    followed.tones.push_back(reader->read_line(clean_output_line(std::string(line)), ++n, followed.counts));
  }
  reader->finish(followed.counts);
  return followed;
}

// Total, passed, failed and skipped as the reader counted them.
void expect_counts(const Followed& f, std::uint32_t total, std::uint32_t passed, std::uint32_t failed,
                   std::uint32_t skipped) {
  EXPECT_EQ(f.counts.total, total);
  EXPECT_EQ(f.counts.passed, passed);
  EXPECT_EQ(f.counts.failed, failed);
  EXPECT_EQ(f.counts.skipped, skipped);
}

// Turns indexes back into line numbers: a match at index 8 is returned as 9. The result is in
// ascending order, so tests can compare it with a plain list.
std::vector<std::uint32_t> lines_with_tone(const Followed& followed, std::uint8_t tone) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < followed.tones.size(); ++i) {
    if (followed.tones[i] == tone) out.push_back(static_cast<std::uint32_t>(i + 1));
  }
  return out;
}

// Names match exactly, case included. An unknown or empty name gives a null reader, not a default
// one.
TEST(Readers, FormatNamesChooseTheirReaders) {
  for (const char* name : {"node", "tap", "cargo", "gradle", "junit", "lines"}) {
    EXPECT_NE(reader_for_format(name, std::nullopt), nullptr) << name;
  }
  for (const char* name : {"xml", "Node", "LINES", ""}) EXPECT_EQ(reader_for_format(name, std::nullopt), nullptr);
}

TEST(Readers, CleaningDropsControlSequencesAndCarriageReturns) {
  EXPECT_EQ(clean_output_line("\x1b[31mFAILED\x1b[0m\r"), "FAILED");
  // For an escape not followed by "[", only the next character goes with it: "(" is dropped and
  // the "B" after it stays.
  EXPECT_EQ(clean_output_line("a\x1b(Bb"), "aBb");
  EXPECT_EQ(clean_output_line("end\x1b"), "end");
  // A control sequence that never reaches its final letter swallows the rest of the line.
  EXPECT_EQ(clean_output_line("keep\x1b[12;3"), "keep");
  EXPECT_EQ(clean_output_line("x\x1b\xc3\xa9y"), "xy");  // an escape before a two-byte character
}

TEST(Readers, ExcerptsHoldAtMost24Lines) {
  StepCounts counts;
  counts.failures.resize(1);
  // The first line goes in without a leading line feed, so the excerpt does not start with an
  // empty line.
  append_excerpt(counts, 0, "first");
  EXPECT_EQ(counts.failures[0].excerpt, "first");
  // With "first" this makes 31 lines. The excerpt keeps 24, which are joined by 23 line feeds, and
  // ignores the rest.
  for (int i = 0; i < 30; ++i) append_excerpt(counts, 0, "more");
  EXPECT_EQ(std::count(counts.failures[0].excerpt.begin(), counts.failures[0].excerpt.end(), '\n'), 23);
  append_excerpt(counts, 5, "nowhere");  // out of range: nothing
  append_excerpt(counts, std::nullopt, "nowhere");
  EXPECT_EQ(counts.failures.size(), 1u);
}

// The steps share one set of counts, so their order matters: later checks rely on the total of 8
// and on the current text set by earlier lines.
TEST(Readers, LinesReaderTakesProgressAndFailLines) {
  auto reader = make_lines_reader();
  StepCounts counts;
  EXPECT_EQ(reader->read_line("::progress 3/8 Linking", 1, counts), tone::notable);
  EXPECT_EQ(counts.total, 8u);
  EXPECT_EQ(counts.passed, 3u);
  EXPECT_EQ(counts.current, "Linking");
  // More steps done than the total are cut to it: 12 of 8 gives 8 passed. With no text after the
  // numbers, the current text stays "Linking".
  EXPECT_EQ(reader->read_line("::progress 12/8", 2, counts), tone::notable);
  EXPECT_EQ(counts.passed, 8u);
  EXPECT_EQ(reader->read_line("::fail what", 3, counts), tone::failing);
  EXPECT_EQ(counts.failed, 1u);
  ASSERT_EQ(counts.failures.size(), 1u);
  EXPECT_EQ(counts.failures[0].name, "what");
  EXPECT_EQ(counts.failures[0].line, 3u);
  EXPECT_EQ(counts.current, "Linking");
  // Failures are taken off the steps done to get the passed ones. With 3 done and 4 failed the
  // unsigned result would wrap, so it has to stop at 0.
  counts.failed = 4;
  reader->read_line("::progress 3/8", 4, counts);
  EXPECT_EQ(counts.passed, 0u);
  // Numbers that do not parse leave the counts alone, but the text after them still becomes
  // current.
  EXPECT_EQ(reader->read_line("::progress x/y Still", 5, counts), tone::notable);
  EXPECT_EQ(counts.current, "Still");
  EXPECT_EQ(counts.total, 8u);
  // Without anything after it the marker is an ordinary line, and so becomes the current text
  // itself. The blank line that follows does not replace it.
  EXPECT_EQ(reader->read_line("::progress", 6, counts), tone::ordinary);
  EXPECT_EQ(counts.current, "::progress");
  EXPECT_EQ(reader->read_line("   ", 7, counts), tone::ordinary);
  EXPECT_EQ(counts.current, "::progress");
  std::string long_line;
  // Two-byte characters tell a limit in characters from one in bytes: 160 characters are 320 bytes
  // here.
  for (int i = 0; i < 200; ++i) long_line += "\xc3\xa9";  // 200 characters, 400 bytes
  reader->read_line(long_line, 8, counts);
  EXPECT_EQ(counts.current->size(), 320u);  // 160 characters
}

TEST(Readers, NodeTapOutput) {
  Followed f = follow("tap", "node-tap.txt");
  // The total is not the sum of the other three, which is 4 here, so do not derive one from the
  // others.
  expect_counts(f, 3, 2, 1, 1);
  EXPECT_EQ(f.counts.current, "strings");
  ASSERT_EQ(f.counts.failures.size(), 1u);
  const auto& divides = f.counts.failures[0];
  EXPECT_EQ(divides.name, "divides");
  EXPECT_EQ(divides.file, "math.test.js:12");
  EXPECT_EQ(divides.line, 9u);
  EXPECT_EQ(divides.excerpt,
            "location: 'file:///home/me/project/math.test.js:12:5'\nfailureType: 'testCodeFailure'\n"
            "error: 'Expected values to be strictly equal:'\ncode: 'ERR_ASSERTION'\nstack: |-\n"
            "TestContext.<anonymous> (file:///home/me/project/math.test.js:14:12)");
  // The failing test lines (the suite's too) and the summary counts stand out.
  EXPECT_EQ(lines_with_tone(f, tone::failing), (std::vector<std::uint32_t>{9, 24}));
  EXPECT_EQ(lines_with_tone(f, tone::notable), (std::vector<std::uint32_t>{38, 39, 40, 41, 42, 43, 44}));
}

// A test's name ends where " # " begins its directive; a directive of SKIP or TODO in any
// case skips the test; the name is what runs once the test is done.
TEST(Readers, NodeTapNamesEndAtTheirDirective) {
  // One result line with the name expected from it and whether it counts as skipped.
  struct Case {
    const char* line;
    const char* name;
    bool skipped;
  };
  // The first "#" with a space on both sides and a name before it ends the name. "C#" has no space
  // before its "#", and "# SKIP" alone has no name before it, so it is the name. In the last case
  // the directive is "first # SKIP", which does not begin with SKIP, so the test passes. Wide
  // spaces are trimmed at the ends of a name but kept inside it.
  const Case cases[] = {
      {"ok 1 - issue #12 works", "issue #12 works", false},
      {"ok 2 - a # b", "a", false},
      {"ok 3 - C# works # Skip on linux", "C# works", true},
      {"ok 4 - # SKIP", "# SKIP", false},
      {"ok 5 - ends in #", "ends in #", false},
      {"ok 6 - tOdO # tOdO later", "tOdO", true},
      {"ok 7 - short # SKI", "short", false},
      {"ok 8 - spaced  \u2003 # skip", "spaced", true},
      {"ok 9 -   wide\u2003space\u2003", "wide\u2003space", false},
      {"ok 10 - two # first # SKIP", "two", false},
  };
  for (const auto& c : cases) {
    auto reader = make_node_reader();
    StepCounts counts;
    // Puts one passed test and another current name in place first. A line under test that was
    // ignored would leave "before" as current and 1 passed, with nothing skipped.
    reader->read_line("ok 0 - before", 1, counts);
    reader->read_line(c.line, 2, counts);
    reader->finish(counts);
    EXPECT_EQ(counts.current, c.name) << c.line;
    EXPECT_EQ(counts.skipped, c.skipped ? 1u : 0u) << c.line;
    EXPECT_EQ(counts.passed, c.skipped ? 1u : 2u) << c.line;
  }
}

TEST(Readers, NodeTapDirectivesAndPlans) {
  auto reader = make_node_reader();
  StepCounts counts;
  reader->read_line("ok 1 - adds # skip slow", 1, counts);
  reader->read_line("ok 2 - adds # TODO", 2, counts);
  EXPECT_EQ(reader->read_line("not ok 3 - divides # TODO later", 3, counts), tone::ordinary);
  reader->read_line("1..5", 4, counts);
  EXPECT_EQ(counts.skipped, 3u);
  EXPECT_EQ(counts.total, 5u);
  // An indented plan belongs to a nested level and must not overwrite the outer total of 5.
  reader->read_line("  1..9", 5, counts);
  EXPECT_EQ(counts.total, 5u);
  // A plan at the outer level whose end is no number clears the total, so an earlier value is not
  // shown as if it still held.
  reader->read_line("1..x", 6, counts);
  EXPECT_FALSE(counts.total);
  // A failing test whose block names no error is recorded at its end and keeps the
  // indented lines that follow.
  reader->read_line("not ok 4 - quiet", 7, counts);
  reader->read_line("  ---", 8, counts);
  reader->read_line("  duration_ms: 1", 9, counts);
  reader->read_line("  ...", 10, counts);
  reader->read_line("    why it broke", 11, counts);
  ASSERT_EQ(counts.failures.size(), 1u);
  EXPECT_EQ(counts.failures[0].name, "quiet");
  EXPECT_FALSE(counts.failures[0].file);
  // The duration line inside the block stays out of the excerpt, and the later line loses its
  // indentation.
  EXPECT_EQ(counts.failures[0].excerpt, "why it broke");
  EXPECT_EQ(reader->read_line("---", 12, counts), tone::ordinary);
}

TEST(Readers, NodeSpecOutput) {
  Followed f = follow("node", "node-spec.txt");
  expect_counts(f, 5, 2, 2, 1);
  ASSERT_EQ(f.counts.failures.size(), 2u);
  EXPECT_EQ(f.counts.failures[0].name, "divides");
  EXPECT_EQ(f.counts.failures[0].line, 3u);
  EXPECT_FALSE(f.counts.failures[0].file);  // its excerpt was written: the closing section leaves it
  EXPECT_EQ(f.counts.failures[0].excerpt,
            "AssertionError [ERR_ASSERTION]: Expected values to be strictly equal:\n1 !== 2\n"
            "at TestContext.<anonymous> (file:///home/me/project/math.test.js:14:12)");
  // This failure had no excerpt when the closing section came, so it takes its file and excerpt
  // from there, unlike the first one.
  EXPECT_EQ(f.counts.failures[1].name, "parses");
  EXPECT_EQ(f.counts.failures[1].file, "parse.test.js:3");
  // The indentation before "at parse" is kept here, while the first failure's stack line has lost
  // its own.
  EXPECT_EQ(f.counts.failures[1].excerpt,
            "Error: unexpected token\n    at parse (file:///home/me/project/parse.js:9:11)");
  EXPECT_EQ(lines_with_tone(f, tone::failing), (std::vector<std::uint32_t>{3, 12}));
  EXPECT_EQ(lines_with_tone(f, tone::notable), (std::vector<std::uint32_t>{13, 14, 15, 16, 17, 18, 19, 22}));
}

TEST(Readers, CargoOutput) {
  Followed f = follow("cargo", "cargo.txt");
  // The recording ends with a run of its own that has 1 passed and 0 failed, so these counts add
  // up over the runs: a later run must not reset them or drop the earlier failure.
  expect_counts(f, 4, 2, 1, 1);
  EXPECT_EQ(f.counts.current, "it_works");
  ASSERT_EQ(f.counts.failures.size(), 1u);
  EXPECT_EQ(f.counts.failures[0].name, "tests::b");
  EXPECT_EQ(f.counts.failures[0].line, 7u);
  // Indentation inside the panic message is kept, because it lines up the left and right values.
  EXPECT_EQ(f.counts.failures[0].excerpt,
            "thread 'tests::b' panicked at src/lib.rs:12:9:\nassertion `left == right` failed\n  left: 1\n right: 2\n"
            "note: run with `RUST_BACKTRACE=1` environment variable to display a backtrace");
  EXPECT_EQ(lines_with_tone(f, tone::failing), (std::vector<std::uint32_t>{7, 23}));
  EXPECT_EQ(lines_with_tone(f, tone::passing), (std::vector<std::uint32_t>{30}));
}

TEST(Readers, CargoEdgeLines) {
  auto reader = make_cargo_reader();
  StepCounts counts;
  reader->read_line("running 0 tests", 1, counts);
  EXPECT_EQ(counts.total, 0u);
  // A count that is no number changes nothing, unlike a bad TAP plan, which clears the total.
  reader->read_line("running many tests", 2, counts);
  EXPECT_EQ(counts.total, 0u);
  // The name runs up to the last " ... ", since a test's name may contain the same separator: "a
  // ... b" remains whole.
  reader->read_line("test a ... b ... FAILED", 3, counts);
  // at() throws when the list is empty, so a missing failure ends the test instead of reading out
  // of bounds.
  EXPECT_EQ(counts.failures.at(0).name, "a ... b");
  EXPECT_EQ(reader->read_line("error[E0425]: cannot find value", 4, counts), tone::failing);
  EXPECT_EQ(counts.failed, 1u);
}

TEST(Readers, GradleOutput) {
  Followed f = follow("gradle", "gradle.txt");
  expect_counts(f, 3, 1, 1, 1);
  // For gradle the current text is a task, not the name of a test.
  EXPECT_EQ(f.counts.current, ":app:test");
  ASSERT_EQ(f.counts.failures.size(), 1u);
  EXPECT_EQ(f.counts.failures[0].name, "divides()");
  // The file field holds the test's class here, as the output line gives no path.
  EXPECT_EQ(f.counts.failures[0].file, "MathTest");
  EXPECT_EQ(f.counts.failures[0].line, 6u);
  EXPECT_EQ(f.counts.failures[0].excerpt,
            "java.lang.ArithmeticException: / by zero\nat MathTest.divides(MathTest.java:14)");
  EXPECT_EQ(lines_with_tone(f, tone::failing), (std::vector<std::uint32_t>{6, 12, 14, 16, 18}));
  EXPECT_EQ(lines_with_tone(f, tone::notable), (std::vector<std::uint32_t>{1, 2}));
}

TEST(Readers, GradleDevices) {
  Followed f = follow("gradle", "gradle-devices.txt");
  // The total of 34 stands apart from the results: 27, 2 and 1 make only 30.
  expect_counts(f, 34, 27, 2, 1);
  // Two tests failed but one is listed, so failures.size() can be less than failed.
  ASSERT_EQ(f.counts.failures.size(), 1u);
  // The device stays in the name, which keeps the same test on two devices apart.
  EXPECT_EQ(f.counts.failures[0].name, "divides[Pixel_6(AVD) - 14]");
  EXPECT_EQ(f.counts.failures[0].excerpt, "java.lang.AssertionError: expected 1");
  EXPECT_EQ(lines_with_tone(f, tone::passing), (std::vector<std::uint32_t>{10}));
}

TEST(Readers, JunitReportsReplaceTheCounts) {
  // The lines fed in are gradle's, but the results come from the reports in the folder. That shows
  // in the name below: "divides", where the gradle reader gives "divides()".
  Followed f = follow("junit", "gradle.txt", fixture("junit").string());
  // Passed: adds, near (four levels down), trims; far (five) is not read. A test skipped
  // beside a failure counts as skipped.
  expect_counts(f, 6, 3, 2, 1);
  EXPECT_FALSE(f.counts.current);
  ASSERT_EQ(f.counts.failures.size(), 2u);
  EXPECT_EQ(f.counts.failures[0].name, "divides");
  EXPECT_EQ(f.counts.failures[0].file, "MathTest");
  // A failure taken from a report has no line in the output to point to.
  EXPECT_FALSE(f.counts.failures[0].line);
  // The failure's message comes first and its full text after it, so the "expected" wording
  // appears twice. The tabs of the stack lines are kept.
  EXPECT_EQ(f.counts.failures[0].excerpt,
            "expected: <1> but was: <2>\norg.opentest4j.AssertionFailedError: expected: <1> but was: <2>\n"
            "\tat MathTest.divides(MathTest.java:14)\n\tat java.base/java.lang.reflect.Method.invoke(Method.java:580)");
  EXPECT_EQ(f.counts.failures[1].name, "test");
  EXPECT_EQ(f.counts.failures[1].file, "IoTest");
  EXPECT_EQ(f.counts.failures[1].excerpt, "java.io.IOException: boom");
}

TEST(Readers, JunitWithoutReportsKeepsTheLines) {
  Followed f = follow("junit", "cargo.txt", fixture("no-such-folder").string());
  // Cargo's lines are not counted here although they contain results. Without reports there is no
  // total, and the last line with text is simply the current one.
  EXPECT_EQ(f.counts.total, std::nullopt);
  EXPECT_EQ(f.counts.current, "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in 0.00s");
}

// What a reader made of some lines: its counts, and each line with a tone as "n tone text".
struct ReadLines {
  StepCounts counts;
  std::vector<std::string> toned;
};

// Flattens number, tone and text into one string, so two readings compare as plain lists and a
// mismatch prints readably. to_string also keeps the 8-bit tone from being printed as a character.
std::string toned_text(std::string_view line, std::uint32_t n, std::uint8_t tone) {
  return std::to_string(n) + " " + std::to_string(tone) + " " + std::string(line);
}

// The next line's number: numbers stop at the last one, and stay 0 without a log.
std::uint32_t numbered_after(std::uint32_t n, std::size_t lines) {
  // 0 means that there are no line numbers, so counting on from it would invent some.
  if (n == 0) return 0;
  // Adds in 64 bits so that the sum cannot wrap before it is cut: 0xFFFFFFF0 plus 20 lines gives
  // 0xFFFFFFFF, not 4.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{n} + lines, 0xFFFFFFFFu));
}

// Gives the reference that read_in_batches is compared with. Both must feed the same lines
// uncleaned and number them by the same rule, or the comparison says nothing about the readers.
ReadLines read_one_by_one(const std::string& format, const std::vector<std::string_view>& lines, std::uint32_t first) {
  auto reader = reader_for_format(format, std::nullopt);
  ReadLines read;
  std::uint32_t n = first;
  for (auto line : lines) {
    const std::uint8_t tone = reader->read_line(line, n, read.counts);
    // Ordinary lines are left out because a batch's result lists only lines with another tone.
    if (tone != tone::ordinary) read.toned.push_back(toned_text(line, n, tone));
    n = numbered_after(n, 1);
  }
  reader->finish(read.counts);
  return read;
}

ReadLines read_in_batches(const std::string& format, const std::vector<std::string_view>& lines, std::uint32_t first,
                          std::size_t lines_a_batch) {
  // One reader serves all the batches, so what it remembers must carry over from the end of one
  // batch to the start of the next.
  auto reader = reader_for_format(format, std::nullopt);
  ReadLines read;
  std::uint32_t n = first;
  for (std::size_t from = 0; from < lines.size(); from += lines_a_batch) {
    std::string batch;
    // The last batch may be shorter than the others.
    const std::size_t to = std::min(lines.size(), from + lines_a_batch);
    // Every line gets its line feed back, the last one included, so a batch consists of whole
    // lines only.
    for (std::size_t i = from; i < to; ++i) batch.append(lines[i]).push_back('\n');
    LineEnds ends;
    find_line_ends(batch, ends);
    std::vector<TonedLine> toned;
    reader->read_batch(batch, ends, n, read.counts, toned);
    // Copies the text of each line while this round's batch still exists.
    for (const auto& line : toned) read.toned.push_back(toned_text(line.text, line.n, line.tone));
    // Advances by the lines really in this batch, as lines_a_batch would be too many for a short
    // last one.
    n = numbered_after(n, to - from);
  }
  reader->finish(read.counts);
  return read;
}

// A whole batch is read as its lines are one by one, numbered on from its first (all 0
// without a log; stopping at the last number), wherever the batches begin.
TEST(Readers, ABatchIsReadAsItsLines) {
  // The node reader reads a batch its own way; cargo's and gradle's read it line by line.
  const std::pair<const char*, const char*> recordings[] = {
      {"node", "node-tap.txt"}, {"node", "node-spec.txt"}, {"cargo", "cargo.txt"}, {"gradle", "gradle.txt"}};
  for (const auto& [format, file] : recordings) {
    const std::string text = fs::read_file(fixture(file));
    // The views in lines point into text, so it has to outlive every reading below.
    std::vector<std::string_view> lines;
    for (auto line : text::split_lines(text, text::LineEnds::final_feed_ends)) lines.push_back(line);
    // From 0xFFFFFFF0 the last number is reached after 15 lines, and the lines after that all
    // share it.
    for (const std::uint32_t first : {1u, 0u, 0xFFFFFFF0u}) {
      const ReadLines expected = read_one_by_one(format, lines, first);
      // Two empty lists would also be equal, so this makes sure that there is something to
      // compare.
      EXPECT_FALSE(expected.toned.empty()) << file;
      for (const std::size_t lines_a_batch : {std::size_t{1}, std::size_t{7}, lines.size()}) {
        const ReadLines read = read_in_batches(format, lines, first, lines_a_batch);
        EXPECT_TRUE(read.counts == expected.counts) << file << " from " << first << ", " << lines_a_batch;
        EXPECT_EQ(read.toned, expected.toned) << file << " from " << first << ", " << lines_a_batch;
      }
    }
  }
}

}  // namespace
}  // namespace zenip::progress
