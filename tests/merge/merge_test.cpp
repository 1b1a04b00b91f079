/*
 * Checks a line-based three-way merge from the bottom up: texts are split into lines, the lines of
 * two texts are paired, three texts are merged, and two texts are shown as removed and added
 * lines. Line ends count as part of a line, so `a\r\n` and `a\n` differ. The large tests sit
 * around a size limit beyond which lines are no longer paired, which decides where a big edit
 * turns into one conflict.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "merge/merge.hpp"

namespace zenip::merge {
namespace {

// The range is half-open: from 1 to 1999 gives 1998 lines, the last one numbered 1998.
std::string numbered(const std::string& prefix, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

// ---- splitting and alignment ----

TEST(SplitLines, LineFeedEndsAndBelongsToTheLine) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(split_lines(""), V{});
  EXPECT_EQ(split_lines("a\nb"), (V{"a\n", "b"}));
  EXPECT_EQ(split_lines("a\r\n\n"), (V{"a\r\n", "\n"}));
}

TEST(MatchLines, Cases) {
  using A = Alignment;
  constexpr auto none = std::nullopt;
  struct Case {
    std::string name;
    std::string a;
    std::string b;
    Alignment expected;
  };
  // Entry i of an alignment is the index in b paired with line i of a, or nullopt. For `p x k y s`
  // against `p k z s` the common prefix pairs p with 0, the common suffix pairs s with 3, and in
  // the middle k finds 1, while x and y stay open.
  const Case cases[] = {
      {"equal", "a\nb\n", "a\nb\n", A{0, 1}},
      {"a empty", "", "a\n", A{}},
      {"b empty", "a\nb\n", "", A{none, none}},
      {"prefix covers a", "a\nb\nc\n", "a\nb\nc\nd\n", A{0, 1, 2}},
      {"suffix stops at the prefix", "a\na\n", "a\n", A{0, none}},
      {"suffix never overlaps", "a\nb\na\n", "a\na\n", A{0, none, 1}},
      {"suffix stops where b's prefix ends", "a\na\nc\na\nz\n", "a\na\nz\n", A{0, 1, none, none, 2}},
      {"middle aligned", "p\nx\nk\ny\ns\n", "p\nk\nz\ns\n", A{0, none, 1, none, 3}},
      // A tie passes over the line of A first: x stays unmatched, y matches.
      {"tie passes over A", "x\ny\n", "y\nx\n", A{none, 0}},
      {"crlf, lf and no final lf differ", "a\r\na\na", "a\na\na\r\n", A{none, 0, none}},
  };
  for (const auto& c : cases) {
    const auto a = split_lines(c.a);
    const auto b = split_lines(c.b);
    EXPECT_EQ(match_lines(a, b), c.expected) << c.name;
  }
}

// Middles of 2000 x 2000 lines (exactly 4,000,000 pairs) are aligned; one line
// more and the middle stays wholly unmatched.
TEST(MatchLines, MiddleCutOff) {
  const std::string shared = numbered("line ", 1, 1999);
  // Kept in a named string because split_lines returns string_views, which would dangle after a
  // temporary.
  const std::string b_text = "first b\n" + shared + "last b\n";
  const auto b = split_lines(b_text);
  ASSERT_EQ(b.size(), 2000u);

  const std::string at_limit = "first a\n" + shared + "last a\n";
  // The first and last lines differ from those of b, so no common prefix or suffix shortens the
  // middle below 2000 lines.
  const auto a1 = split_lines(at_limit);
  const auto aligned = match_lines(a1, b);
  EXPECT_FALSE(aligned.front());
  EXPECT_FALSE(aligned.back());
  for (std::size_t k = 1; k < 1999; ++k) ASSERT_EQ(aligned[k], k) << k;

  // `extra` makes 2001 lines against 2000, or 4,002,000 pairs. With no common prefix or suffix
  // either, even the 1998 shared lines stay unpaired.
  const std::string above = "first a\nextra\n" + shared + "last a\n";
  const auto a2 = split_lines(above);
  for (const auto& entry : match_lines(a2, b)) ASSERT_FALSE(entry);
}

// ---- three-way merge ----

struct MergeCase {
  std::string name;
  std::string base;
  std::string ours;
  std::string theirs;
  // Picks whose lines go into the text where both sides clash; the conflict is reported either
  // way.
  bool prefer_theirs;
  std::string text;
  // Ours comes first and theirs second in a pair, whichever side was preferred. A side that
  // deleted the lines is empty.
  std::vector<Conflict> conflicts;
};

void check(const MergeCase& c) {
  const auto result = merge_texts(c.base, c.ours, c.theirs, c.prefer_theirs);
  EXPECT_EQ(result.text, c.text) << c.name;
  EXPECT_EQ(result.conflicts, c.conflicts) << c.name;
}

TEST(MergeTexts, Cases) {
  const MergeCase cases[] = {
      {"three equal", "a\nb\n", "a\nb\n", "a\nb\n", false, "a\nb\n", {}},
      {"three empty", "", "", "", false, "", {}},
      {"only ours changed", "a\nb\nc\n", "a\nB\nc\nd", "a\nb\nc\n", false, "a\nB\nc\nd", {}},
      {"only theirs deleted", "a\nb\nc\n", "a\nb\nc\n", "c\n", false, "c\n", {}},
      {"only theirs emptied", "a\nb\n", "a\nb\n", "", false, "", {}},
      {"same change on both sides", "a\nb\nc\n", "a\nX\nc\n", "a\nX\nc\n", false, "a\nX\nc\n", {}},
      {"changes apart", "a\nb\nc\nd\ne\n", "A\nb\nc\nd\ne\n", "a\nb\nc\nd\nE\n", false, "A\nb\nc\nd\nE\n", {}},
      {"different inserts at one place", "a\nc\n", "a\nX\nc\n", "a\nY\nc\n", false, "a\nX\nc\n",
       {{"X\n", "Y\n"}}},
      {"different inserts, prefer theirs", "a\nc\n", "a\nX\nc\n", "a\nY\nc\n", true, "a\nY\nc\n",
       {{"X\n", "Y\n"}}},
      {"one line changed differently", "a\nb\nc\n", "a\nB1\nc\n", "a\nB2\nc\n", false, "a\nB1\nc\n",
       {{"B1\n", "B2\n"}}},
      // Equal-length chunk: the line only ours changed is taken, the other two
      // collide one by one.
      {"equal-length chunk line by line", "a\n1\n2\n3\nz\n", "a\nX\nP\nQ\nz\n", "a\n1\nR\nS\nz\n", false,
       "a\nX\nP\nQ\nz\n", {{"P\n", "R\n"}, {"Q\n", "S\n"}}},
      {"equal-length chunk, prefer theirs", "a\n1\n2\n3\nz\n", "a\nX\nP\nQ\nz\n", "a\n1\nR\nS\nz\n", true,
       "a\nX\nR\nS\nz\n", {{"P\n", "R\n"}, {"Q\n", "S\n"}}},
      {"ours deleted what theirs changed", "a\nb\nc\n", "a\nc\n", "a\nB\nc\n", false, "a\nc\n", {{"", "B\n"}}},
      {"theirs deleted what ours changed", "a\nb\nc\n", "a\nB\nc\n", "a\nc\n", true, "a\nc\n", {{"B\n", ""}}},
      {"final line feed added by one side", "a\nb", "a\nb\n", "a\nb", false, "a\nb\n", {}},
      {"final line feed added, other line changed", "a\nb", "a\nb\n", "A\nb", false, "A\nb\n", {}},
      {"line endings kept per side", "a\r\nb\r\n", "a\nb\r\n", "a\r\nB\r\n", false, "a\nB\r\n", {}},
      {"crlf, lf and no final lf collide", "a\r\n", "a\n", "a", false, "a\n", {{"a\n", "a"}}},
      {"conflicts in text order", "1\n2\n3\n4\n5\n", "1\nA\n3\nC\n5\n", "1\nB\n3\nD\n5\n", false,
       "1\nA\n3\nC\n5\n", {{"A\n", "B\n"}, {"C\n", "D\n"}}},
  };
  for (const auto& c : cases) check(c);
}

// Ours changes the first and last line and adds one, theirs changes a line in the
// middle. Just below the cut-off the middle is aligned and both edits merge; just
// above it nothing in the middle is aligned and the whole text is one conflict.
TEST(MergeTexts, MiddleAroundTheCutOff) {
  // 1999 lines of base against 2000 of ours make 3,998,000 pairs, below the limit; 2001 against
  // 2002 make 4,006,002.
  for (const std::size_t lines : {1999u, 2001u}) {
    const std::string base = numbered("line ", 0, lines);
    // `ours extra` gives ours one line more than base. At equal lengths the stretch could be
    // settled line by line, and the 2001 case would merge instead of clashing.
    const std::string ours = "ours first\n" + numbered("line ", 1, lines - 1) + "ours last\nours extra\n";
    const std::string theirs = numbered("line ", 0, 1000) + "theirs middle\n" + numbered("line ", 1001, lines);
    const auto result = merge_texts(base, ours, theirs, false);
    if (lines == 1999) {
      const std::string merged =
          "ours first\n" + numbered("line ", 1, 1000) + "theirs middle\n" + numbered("line ", 1001, lines - 1) +
          "ours last\nours extra\n";
      EXPECT_EQ(result, (MergeResult{merged, {}}));
    } else {
      EXPECT_EQ(result, (MergeResult{ours, {{ours, theirs}}}));
    }
  }
}

// ---- line diff ----

TEST(RenderLineDiff, Cases) {
  struct Case {
    std::string name;
    std::string old_text;
    std::string new_text;
    std::size_t context;
    std::string expected;
  };
  // With changes at b and e of `a b c d e f` and a context of 1, c and d join the two windows and
  // no `...` appears. One more line between them is already replaced by `...`. Lines left out
  // before the first window or after the last one get no such mark: the seven-line example starts
  // at ` b` without a word about a.
  const Case cases[] = {
      {"seven-line example", "a\nb\nc\nd\ne\nf\ng\n", "a\nb\nX\nd\ne\nf\ng\nh\n", 1,
       " b\n-c\n+X\n d\n...\n g\n+h\n"},
      {"equal texts", "a\nb\n", "a\nb\n", 2, ""},
      {"empty texts", "", "", 1, ""},
      {"empty old", "", "a\nb", 1, "+a\n+b\n"},
      {"empty new", "a\nb\n", "", 0, "-a\n-b\n"},
      {"windows touch", "a\nb\nc\nd\ne\nf\n", "a\nB\nc\nd\nE\nf\n", 1,
       " a\n-b\n+B\n c\n d\n-e\n+E\n f\n"},
      {"one line between windows", "a\nb\nc\nd\nx\ne\nf\n", "a\nB\nc\nd\nx\nE\nf\n", 1,
       " a\n-b\n+B\n c\n...\n x\n-e\n+E\n f\n"},
      {"context zero", "a\nb\nc\n", "A\nb\nC\n", 0, "-a\n+A\n...\n-c\n+C\n"},
      {"context beyond both ends", "a\nb\nc\n", "a\nB\nc\n", 100, " a\n-b\n+B\n c\n"},
      {"final line feed added", "a\nb", "a\nb\n", 1, " a\n-b\n+b\n"},
      {"carriage return kept", "a\r\n", "a\n", 0, "-a\r\n+a\n"},
      {"removed before added in a stretch", "k\n1\n2\nk2\n", "k\n3\n4\nk2\n", 0, "-1\n-2\n+3\n+4\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render_line_diff(c.old_text, c.new_text, c.context), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zenip::merge
