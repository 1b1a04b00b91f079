/*
 * Pins down the short English phrases that tell a reader what an anchor or a reference points at.
 * The tables pair a value with its exact phrase: first for an anchor alone, then for a reference,
 * which puts the file, page or diagram around the anchor's phrase. The last two tests take the
 * pieces those phrases are made of, the shortened quote, the count of marks and the time span,
 * through their limits. Changing one piece therefore shows up in several tables.
 */
#include <gtest/gtest.h>

#include "model/shared/describe.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

// Repeats the piece whole, so a character of several bytes stays intact, and times counts pieces,
// not bytes. Zero times gives an empty text.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(DescribeAnchor, PhraseTable) {
  struct Row {
    Anchor anchor;
    std::string phrase;
  };
  // Leaving level unset means the board as a whole; with a level, the phrase is the level's own
  // text.
  const ViewLevel board{.layout = "board"};
  const ViewLevel column{.layout = "board", .level = "column Done"};
  // Half coordinates round to the even neighbour: 0.5 gives 0, 2.5 gives 2, 13.5 gives 14. A
  // reversed line range is printed as it stands. For a block the order is view, part, marks, time,
  // quote, excerpt and last the block's id, so a row with several of them shows which one wins. A
  // quote that is set but blank still counts and gives an empty pair of quotation marks. An edge's
  // index never reaches the phrase.
  const std::vector<Row> rows = {
      {AnchorNode{"Screen"}, "Screen"},
      {AnchorNode{""}, ""},
      {AnchorEdge{.from = "A", .to = "B"}, "A -> B"},
      {AnchorEdge{.from = "A", .to = "B", .label = "calls", .index = 2}, "A -> B: calls"},
      {AnchorPoint{.x = 120.4, .y = 45.5}, "the canvas at 120,46"},
      {AnchorPoint{.x = 0.5, .y = 2.5}, "the canvas at 0,2"},
      {AnchorPoint{.x = 12.5, .y = 13.5}, "the canvas at 12,14"},
      {AnchorSource{.start_line = 7, .end_line = 7}, "line 7"},
      {AnchorSource{.start_line = 9, .end_line = 3}, "lines 9-3"},
      {AnchorSource{.start_line = 1, .end_line = 2, .quote = " fn\tmain ", .excerpt = "fn main() {}"}, "\"fn main\""},
      // a block: the first rule that applies wins
      {AnchorBlock{.block = "b/1", .part = "p", .view = column}, "column Done"},
      {AnchorBlock{.block = "b/1", .part = "p", .view = board}, "the whole board"},
      {AnchorBlock{.block = "b/1", .part = "layer 2", .regions = {{}}}, "layer 2"},
      {AnchorBlock{.block = "b/1", .regions = {{}}, .time = TimeSpan{1}, .quote = "q", .excerpt = "e"},
       "1 mark on the picture"},
      {AnchorBlock{.block = "b/1", .regions = {{}, {}, {}}}, "3 marks on the picture"},
      {AnchorBlock{.block = "b/1", .time = TimeSpan{65.0, 72.9}, .quote = "q"}, "at 1:05-1:12"},
      {AnchorBlock{.block = "b/1", .time = TimeSpan{3725.5}}, "at 1:02:05"},
      {AnchorBlock{.block = "b/1", .quote = "the  words", .excerpt = "e"}, "\"the words\""},
      {AnchorBlock{.block = "b/1", .excerpt = "A picture\nof a cat"}, "\"A picture of a cat\""},
      {AnchorBlock{.block = "b/1", .checksum = "9f", .prefix = "a", .suffix = "b"}, "block b/1"},
      {AnchorBlock{.block = "b/1", .quote = " \n "}, "\"\""},
      {AnchorMessage{.comment = "c412", .reply = "r87", .by = "claude"}, "message r87 by claude"},
      {AnchorMessage{.comment = "c412"}, "message c412"},
      {AnchorMessage{.comment = "c412", .quote = "yes,\nplease", .prefix = "x"}, "message c412: \"yes, please\""},
      {AnchorDocument{"checks"}, "checks"},
      {AnchorDocument{}, "the whole diagram"},
  };
  // The anchor's compact JSON is added to a failure, since many rows share a kind and the phrase
  // alone would not tell which one it was.
  for (const Row& row : rows) EXPECT_EQ(describe_anchor(row.anchor), row.phrase) << record::to_compact(row.anchor);
}

TEST(DescribeReference, PhraseTable) {
  struct Row {
    Reference reference;
    std::string phrase;
  };
  const FileRef file{.root = "/r", .kind = "node", .path = "/r/src/a.ts"};
  // With a file, page and diagram are dropped, and only a source anchor adds to the path. The
  // revision is cut to seven characters, so 0123456789abcdef gives 0123456 and abc stays. A quote
  // replaces the line range, while an excerpt follows it. Without a file, an empty document anchor
  // adds nothing after a diagram but reads "the whole page" after a page. A block's id is named
  // only when there is a page; without one just the anchor's phrase is left.
  const std::vector<Row> rows = {
      // files
      {{.n = 1, .anchor = AnchorSource{55, 56, {}, Side::old_side, "0123456789abcdef", {}}, .file = file},
       "file /r/src/a.ts, lines 55-56 before the change at 0123456"},
      {{.n = 1, .page = "p", .diagram = "d", .anchor = AnchorSource{3, 3, {}, Side::new_side, "abc", {}}, .file = file},
       "file /r/src/a.ts, line 3 at abc"},
      {{.n = 1, .anchor = AnchorSource{1, 2, {}, {}, {}, "let a =\n  1;"}, .file = file},
       "file /r/src/a.ts, lines 1-2: \"let a = 1;\""},
      {{.n = 1, .anchor = AnchorSource{1, 2, "a", {}, {}, "let a = 1;"}, .file = file}, "file /r/src/a.ts, \"a\""},
      {{.n = 1, .page = "p", .anchor = AnchorDocument{"checks"}, .file = file}, "file /r/src/a.ts"},
      {{.n = 1, .anchor = AnchorBlock{.block = "b/1"}, .file = file}, "file /r/src/a.ts"},
      // documents
      {{.n = 1, .page = "p", .diagram = "flow.mmd", .anchor = AnchorDocument{"checks"}}, "page p, diagram flow.mmd, checks"},
      {{.n = 1, .diagram = "flow.mmd", .anchor = AnchorDocument{}}, "diagram flow.mmd"},
      {{.n = 1, .page = "p", .anchor = AnchorDocument{"checks"}}, "page p, the checks of the page's pull request"},
      {{.n = 1, .anchor = AnchorDocument{"checks"}}, "the whole diagram"},
      {{.n = 1, .page = "p", .anchor = AnchorDocument{}}, "page p, the whole page"},
      {{.n = 1, .anchor = AnchorDocument{}}, "the whole diagram"},
      // other anchors in a diagram
      {{.n = 1, .page = "plan", .diagram = "flow.mmd", .anchor = AnchorNode{"Screen"}}, "page plan, diagram flow.mmd, Screen"},
      {{.n = 1, .diagram = "flow.mmd", .anchor = AnchorEdge{.from = "A", .to = "B"}}, "diagram flow.mmd, A -> B"},
      {{.n = 1, .diagram = "flow.mmd", .anchor = AnchorPoint{.x = 3, .y = 4}}, "diagram flow.mmd, the canvas at 3,4"},
      // blocks
      {{.n = 1, .page = "plan", .anchor = AnchorBlock{.block = "plan/1", .view = ViewLevel{"board", "column Done"}}},
       "page plan, board plan/1, column Done"},
      {{.n = 1, .page = "plan", .anchor = AnchorBlock{.block = "plan/1", .view = ViewLevel{"board", {}}}},
       "page plan, board plan/1"},
      {{.n = 1, .page = "intro", .anchor = AnchorBlock{.block = "intro/2"}}, "page intro, block intro/2: block intro/2"},
      {{.n = 1, .page = "intro", .anchor = AnchorBlock{.block = "intro/3", .quote = "the words"}},
       "page intro, block intro/3: \"the words\""},
      {{.n = 1, .anchor = AnchorBlock{.block = "intro/3", .quote = "the words"}}, "\"the words\""},
      // messages
      {{.n = 1, .anchor = AnchorMessage{.comment = "c412", .reply = "r87", .by = "claude"}}, "message r87 by claude"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(describe_reference(row.reference), row.phrase) << record::to_compact(row.reference);
  }
  // The number, position, marked picture and excerpt play no part.
  Reference plain{.n = 1, .page = "intro", .anchor = AnchorBlock{.block = "intro/2"}};
  // Starting from a copy means that the two references differ in nothing but the four members set
  // below.
  Reference decorated = plain;
  decorated.n = 9;
  decorated.position = Position{.block = "intro/2", .line = 4};
  decorated.marked = Attachment{.id = "a1", .name = "x.png", .path = "/a/x.png", .mime = "image/png", .size = 1};
  decorated.excerpt = true;
  EXPECT_EQ(describe_reference(decorated), describe_reference(plain));
}

TEST(DescribeQuote, ShortensAtSixtyCharacters) {
  struct Row {
    std::string text;
    std::string shortened;
  };
  const std::string sixty = repeat("é", 60);  // 120 bytes, 60 characters
  // The limit counts characters after white space is collapsed, and the dots come on top of it.
  // Take 59 letters, " \n " and "bc": collapsed that is 62 characters, the first 60 end in a
  // space, the space is dropped, and 59 letters plus dots remain. In the next row 30 + 1 + 29
  // makes exactly 60, so nothing is cut, although the raw text has 61. The no-break, ideographic
  // and line separator characters count as white space too.
  const std::vector<Row> rows = {
      {sixty, sixty},
      {sixty + "x", sixty + "..."},
      {repeat("ab", 30), repeat("ab", 30)},
      {repeat("ab", 30) + "c", repeat("ab", 30) + "..."},
      // the cut is made after collapsing, and white space before it goes
      {repeat("a", 59) + " \n bc", repeat("a", 59) + "..."},
      {repeat("a", 30) + "\t\t" + repeat("ü", 29), repeat("a", 30) + " " + repeat("ü", 29)},
      {"  two\n\nwords  ", "two words"},
      {"a\u00a0b\u3000c\u2028d", "a b c d"},
      {"", ""},
      {" \t\r\n ", ""},
      {"日本語", "日本語"},
  };
  for (const Row& row : rows) EXPECT_EQ(shorten_quote(row.text), row.shortened) << row.text;
}

TEST(DescribeQuote, CountsAndTimes) {
  // Only a count of one takes the singular.
  EXPECT_EQ(mark_count_text(1), "1 mark");
  EXPECT_EQ(mark_count_text(2), "2 marks");
  EXPECT_EQ(mark_count_text(12), "12 marks");
  struct Row {
    TimeSpan span;
    std::string text;
  };
  // Fractions are cut off, not rounded: 59.99 stays 0:59. A negative time becomes 0:00. Hours
  // appear only from 3600 seconds on, and each end is formatted by itself, so 3599 to 3600 gives
  // 59:59-1:00:00. For 3725 that is 1 hour, 2 minutes and 5 seconds, with the minutes padded to
  // two digits once hours stand before them.
  const std::vector<Row> rows = {
      {{0, {}}, "0:00"},        {{-4.5, {}}, "0:00"},          {{59.99, {}}, "0:59"},
      {{65, 72}, "1:05-1:12"},  {{3599, 3600}, "59:59-1:00:00"}, {{3725, {}}, "1:02:05"},
      {{36000.5, {}}, "10:00:00"},
  };
  for (const Row& row : rows) EXPECT_EQ(time_span_text(row.span), row.text);
}

}  // namespace
}  // namespace zenip::model
