// Fenced code blocks with their line options: fences, dedenting, marks, sources, notes.
#include <gtest/gtest.h>

#include "render/code_marks.hpp"

namespace zenip::render {
namespace {

// A fence is closed by a run of its own character that is at least as long, so inside four
// backticks the lines with three are content. Line numbers count from 1 and name the opening
// fence.
TEST(CodeMarks, FencesOpenAndClose) {
  auto blocks = read_code_marks(
      "text\n"
      "````md\n"
      "```\n"
      "```kotlin\n"
      "````\n"
      "  ~~~ kotlin\n"
      "    indented\n"
      "   three\n"
      " one\n"
      "  ~~~\n"
      "```\n"
      "never closed\r\n");
  ASSERT_EQ(blocks.size(), 3U);
  EXPECT_EQ(blocks[0].lang, "md");
  EXPECT_EQ(blocks[0].line, 2U);
  EXPECT_EQ(blocks[0].lines, (std::vector<std::string>{"```", "```kotlin"}));
  EXPECT_EQ(blocks[1].lang, "kotlin");
  // The opening fence is indented by two, so up to two leading spaces come off each line: four
  // become two, three become one, and a single space is simply removed.
  EXPECT_EQ(blocks[1].lines, (std::vector<std::string>{"  indented", " three", "one"}));
  EXPECT_EQ(blocks[2].line, 11U);
  // An unclosed fence runs to the end of the text, and the carriage return isn't part of the line.
  EXPECT_EQ(blocks[2].lines, (std::vector<std::string>{"never closed"}));
  EXPECT_EQ(blocks[2].start, 1U);
  EXPECT_FALSE(blocks[2].diff);
  EXPECT_TRUE(read_code_marks("no fences\n").empty());
}

TEST(CodeMarks, MarksSourcesAndDiff) {
  struct Case {
    std::string info;
    std::vector<std::uint32_t> marks;
    std::uint32_t start;
    bool diff;
    std::string lang;
  };
  // The first word is the language even when it looks like an option, so `marks=3` and `diff`
  // alone switch nothing on. Entries that are no number are dropped singly, and a range such as
  // 1-3 is none. An unquoted value ends at the space, so `83, 87` marks only 83. Repeated marks
  // add up, whereas the last source wins (9, not 7). The start is the number after `#L` or after a
  // colon, where `:L5` doesn't count, and is 1 when there is none.
  const std::vector<Case> cases = {
      {"kotlin marks=83,x,87,85", {83, 87, 85}, 1, false, "kotlin"},
      {"kotlin marks=\"83, 87, 85\"", {83, 87, 85}, 1, false, "kotlin"},
      {"kotlin marks=1-3", {}, 1, false, "kotlin"},
      {"kotlin marks=+5 marks=6", {5, 6}, 1, false, "kotlin"},
      {"kotlin marks=83, 87", {83}, 1, false, "kotlin"},
      {"marks=3", {}, 1, false, "marks=3"},
      {"kt source=https://github.com/o/r/blob/main/app/Factory.kt#L79-L90", {}, 79, false, "kt"},
      {"kt source=https://github.com/o/r/blob/main/app/Factory.kt", {}, 1, false, "kt"},
      {"kt source=app/build.gradle.kts:11-14", {}, 11, false, "kt"},
      {"kt source=x.kt:L5", {}, 1, false, "kt"},
      {"kt source=x.kt:12-L20", {}, 12, false, "kt"},
      {"kt source=x.kt:7 source=y.kt:9", {}, 9, false, "kt"},
      {"kt diff", {}, 1, true, "kt"},
      {"diff", {}, 1, false, "diff"},
  };
  for (const auto& c : cases) {
    auto blocks = read_code_marks("```" + c.info + "\nx\n```\n");
    ASSERT_EQ(blocks.size(), 1U) << c.info;
    EXPECT_EQ(blocks[0].marks, c.marks) << c.info;
    EXPECT_EQ(blocks[0].start, c.start) << c.info;
    EXPECT_EQ(blocks[0].diff, c.diff) << c.info;
    EXPECT_EQ(blocks[0].lang, c.lang) << c.info;
  }
}

TEST(CodeMarks, Notes) {
  // The `auto` return type copies the notes, which matters because the vector of blocks is gone
  // once the lambda returns. Indexing relies on the text giving a block.
  auto notes = [](std::string info) { return read_code_marks("```kt " + info + "\nx\n```")[0].notes; };
  // A note is a line number, a piece of code and a text, split at the first colon followed by a
  // space, so the later colon stays in the text. Without a colon or a leading number there is no
  // note.
  EXPECT_EQ(notes("note=\"83 Duration.ZERO: Every start ends here: really\""),
            (std::vector<CodeNote>{{83, "Duration.ZERO", "Every start ends here: really"}}));
  EXPECT_EQ(notes("note=\"83 Duration.ZERO\""), std::vector<CodeNote>{});
  EXPECT_EQ(notes("note=\"x y: z\""), std::vector<CodeNote>{});
  EXPECT_EQ(notes("note='+4 a: b"), (std::vector<CodeNote>{{4, "a", "b"}}));
}

TEST(CodeMarks, FenceOptionsAndNumbers) {
  // Words without an equals sign go into the second list, the rest become pairs in written order
  // with their quotes removed. A quote that is never closed takes everything up to the end.
  EXPECT_EQ(parse_fence_options("  diff a=1 b=\"x y\" c='q' tail"),
            (FenceOptions{{{"a", "1"}, {"b", "x y"}, {"c", "q"}}, {"diff", "tail"}}));
  EXPECT_EQ(parse_fence_options("k=\"open ended"), (FenceOptions{{{"k", "open ended"}}, {}}));
  EXPECT_EQ(parse_fence_options(""), FenceOptions{});
  EXPECT_EQ(leading_number("79-L90"), 79U);
  EXPECT_EQ(leading_number("L9"), std::nullopt);
  // A number too large for 32 bits gives nothing instead of a wrapped value; 4294967296 below is
  // the first one past the range.
  EXPECT_EQ(leading_number("99999999999"), std::nullopt);
  // Unlike leading_number, this one needs the whole text to be a number: outer spaces and a plus
  // are accepted, but `1x` is refused.
  EXPECT_EQ(parse_u32_text(" +7 "), 7U);
  for (const char* bad : {"", "+", "-", "-3", "1x", "4294967296"}) EXPECT_EQ(parse_u32_text(bad), std::nullopt) << bad;
  EXPECT_EQ(dedent_lines({"    a", " b", "c"}, 2), (std::vector<std::string>{"  a", "b", "c"}));
}

}  // namespace
}  // namespace zenip::render
