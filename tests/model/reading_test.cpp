/*
 * Pins down how a `Reading` and its `ReadingPlace` are read and written, and how a page rename
 * changes a reading. `full_reading()` is the sample with all keys set, while the tables build
 * their JSON from `at_ten`, `reading_with()` and `bare`, so that a row can spell out just the
 * members it is about. The tables send each row through three readers; the other tests call the
 * record functions directly, to compare whole objects and to hold the text and value writers to
 * the same output.
 */
#include <gtest/gtest.h>

#include "model/documents/reading.hpp"

#include "model/conversations/conversation_scroll.hpp"
#include "model/documents/peek_state.hpp"
#include "read_cases.hpp"
#include "record_cases.hpp"
#include "support/moments.hpp"

namespace zenip::model {
namespace {

using cases::wrote;

using test::at;

// Gives each of the eleven keys listed in `GenericRules` a value, so a key added there needs one
// here too if the sample is to stay complete. `conversation_scroll` and `peek` go through
// `record::to_value` because the reading holds them as plain JSON values, not as typed records.
Reading full_reading() {
  return {.page = "guide/setup",
          .above = {"guide", "index"},
          .diagram = "flow",
          .place = ReadingPlace{"setup/3", 0.25},
          .scroll = 480,
          .conversation = "c3",
          .thread_view = "floating",
          .conversation_scroll = record::to_value(ConversationPlace{.message = "r7", .path = {0, 2}, .share = 0.5}),
          .peek = record::to_value(PeekState{.comment = "c3", .shown = PeekShownFile{"/home/ana/zenip", "src/app.rs"}}),
          .focus = "code",
          .at = at("2025-03-01T09:30:00.250Z")};
}

// `above` and `scroll` are in neither `required` nor `nullable`: they may be absent, but a null
// for them is an error, as the object cases show.
TEST(ReadingRecords, GenericRules) {
  test::check_record<Reading>(
      {.name = "Reading",
       .keys = {"page", "above", "diagram", "place", "scroll", "conversation", "thread_view", "conversation_scroll",
                "peek", "focus", "at"},
       .required = {"page", "at"},
       .array_required = {"page", "at"},
       .nullable = {"diagram", "place", "conversation", "thread_view", "conversation_scroll", "peek", "focus"}},
      full_reading());
  test::check_record<ReadingPlace>({.name = "ReadingPlace",
                                    .keys = {"block", "share"},
                                    .required = {"block", "share"},
                                    .array_required = {"block", "share"}},
                                   ReadingPlace{"intro/1", 0.75});
}

const std::string at_ten = R"("at":"2025-01-01T10:00:00Z")";
// Adds the commas around `members` itself, so `members` must hold at least one member: an empty
// string would leave two commas in a row and break the JSON.
std::string reading_with(const std::string& members) { return R"({"page":"a",)" + members + "," + at_ten + "}"; }
// The text written when no optional member remains. Inputs with an empty `above`, with nulls for
// nullable keys or with an unknown key such as `colour` come back as this.
const std::string bare = R"({"page":"a","scroll":0.0,"at":"2025-01-01T10:00:00Z"})";

// Expected texts follow the record's key order, not the input's: a `peek` given before
// `conversation_scroll` is written after it. Times come back in UTC, so 12:00 at +02:00 is written
// as 10:00Z.
TEST(ReadingRecords, ObjectCases) {
  // The repeated `page` needs all four strings: the text reader stops at the second key, whose
  // closing quote is column 18; the parsed value has kept just `"b"` and reads well; buffered
  // content still holds both and fails. Without the fourth string, the third's success would be
  // expected there. When `at` is absent, the text error comes at the closing brace, column 12.
  cases::check<Reading>({
      // Only the two required keys: scroll 0 is written as a float, nothing else appears.
      {R"({"page":"a",)" + at_ten + "}", wrote(bare)},
      {R"({"at":"2025-01-01T10:00:00.250Z","page":"a"})",
       wrote(R"({"page":"a","scroll":0.0,"at":"2025-01-01T10:00:00.250Z"})")},
      {R"({"page":"a","at":"2025-01-01T12:00:00+02:00"})", wrote(bare)},
      {reading_with(R"("scroll":120)"), wrote(R"({"page":"a","scroll":120.0,"at":"2025-01-01T10:00:00Z"})")},
      {reading_with(R"("scroll":12.5)"), wrote(R"({"page":"a","scroll":12.5,"at":"2025-01-01T10:00:00Z"})")},
      {reading_with(R"("scroll":null)"), "invalid type: null, expected f64"},
      {reading_with(R"("scroll":"120")"), "invalid type: string \"120\", expected f64"},
      {reading_with(R"("above":[])"), wrote(bare)},
      {reading_with(R"("above":null)"), "invalid type: null, expected a sequence"},
      {reading_with(R"("above":["b",3])"), "invalid type: integer `3`, expected a string"},
      {reading_with(R"("place":null,"conversation":null,"conversation_scroll":null,"peek":null,"focus":null)"),
       wrote(bare)},
      {reading_with(R"("diagram":null,"thread_view":null)"), wrote(bare)},
      // The pages' own state beside the conversation: any JSON value, kept as the pages
      // sent it, members in their order and numbers as written; only null is none.
      {reading_with(R"("conversation_scroll":"end")"),
       wrote(R"({"page":"a","scroll":0.0,"conversation_scroll":"end","at":"2025-01-01T10:00:00Z"})")},
      {reading_with(R"("conversation_scroll":120)"),
       wrote(R"({"page":"a","scroll":0.0,"conversation_scroll":120,"at":"2025-01-01T10:00:00Z"})")},
      {reading_with(R"("conversation_scroll":"s","peek":{"a":1})"),
       wrote(R"({"page":"a","scroll":0.0,"conversation_scroll":"s","peek":{"a":1},"at":"2025-01-01T10:00:00Z"})")},
      {reading_with(R"("conversation_scroll":{"share":0.5,"message":"r2","part":-1})"),
       wrote(R"({"page":"a","scroll":0.0,"conversation_scroll":{"share":0.5,"message":"r2","part":-1},)" + at_ten +
             "}")},
      {reading_with(R"("conversation_scroll":{"message":"r2","share":1,"colour":"red"})"),
       wrote(R"({"page":"a","scroll":0.0,"conversation_scroll":{"message":"r2","share":1,"colour":"red"},)" + at_ten +
             "}")},
      {reading_with(R"("peek":{"comment":"c9","shown":{"kind":"file","root":"/r","path":"a.txt"}})"),
       wrote(R"({"page":"a","scroll":0.0,"peek":{"comment":"c9","shown":{"kind":"file","root":"/r","path":"a.txt"}},)" +
             at_ten + "}")},
      {reading_with(R"("peek":{"index":3,"comment":"c9","places":[],"shown":{"z":null,"a":1.0}})"),
       wrote(R"({"page":"a","scroll":0.0,"peek":{"index":3,"comment":"c9","places":[],"shown":{"z":null,"a":1.0}},)" +
             at_ten + "}")},
      {reading_with(R"("peek":[true,"x",2],"conversation_scroll":false)"),
       wrote(R"({"page":"a","scroll":0.0,"conversation_scroll":false,"peek":[true,"x",2],)" + at_ten + "}")},
      // Values the pages do not write are not checked.
      {reading_with(R"("thread_view":"sideways","focus":"nothing")"),
       wrote(R"({"page":"a","scroll":0.0,"thread_view":"sideways","focus":"nothing",)" + at_ten + "}")},
      {reading_with(R"("colour":{"deep":[1,{"x":null}]})"), wrote(bare)},
      {reading_with(R"("page":"b")"), "duplicate field `page` at line 1 column 18",
       wrote(R"({"page":"b","scroll":0.0,"at":"2025-01-01T10:00:00Z"})"), "duplicate field `page`"},
      {R"({"page":"a"})", "missing field `at` at line 1 column 12"},
      {R"({"at":"2025-01-01T10:00:00Z"})", "missing field `page`"},
      {R"({"page":"a","at":"2025-01-01"})", "premature end of input"},
      {R"({"page":"a","at":5})", "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      {reading_with(R"("place":{"block":"b/1"})"), "missing field `share`"},
      {reading_with(R"("place":{"block":"b/1","share":1})"),
       wrote(R"({"page":"a","place":{"block":"b/1","share":1.0},"scroll":0.0,)" + at_ten + "}")},
      {reading_with(R"("place":["b/1",0.5])"),
       wrote(R"({"page":"a","place":{"block":"b/1","share":0.5},"scroll":0.0,)" + at_ten + "}")},
      {R"("a")", "invalid type: string \"a\", expected struct Reading"},
  });
}

// A reading as the pages store it, beside a conversation: its peek on a place of a
// message, and then moved to another branch, and its messages' scroll at a message or at
// the end. Kept in state.json and the journal: each reads and is written back unchanged.
TEST(ReadingRecords, ThePagesOwnStateReadsAndIsWrittenBackUnchanged) {
  const std::string peek_at_place =
      R"({"comment":"c3","places":[{"root":"/home/ana/zenip","path":"src/app.rs","line":12,"lastLine":15},)"
      R"({"root":"/home/ana/zenip","path":"README.md"}],"index":0,)"
      R"("shown":{"kind":"file","root":"/home/ana/zenip","path":"src/app.rs"},"atPlace":true,"blink":false})";
  const std::string peek_on_branch =
      R"({"comment":"c3","places":[{"root":"/home/ana/zenip","path":"src/app.rs"}],"index":0,)"
      R"("shown":{"kind":"file","root":"/home/ana/zenip","path":"src/app.rs","branch":"feature","at":"abc123"},)"
      R"("atPlace":false,"blink":false,"error":"The file is not on this branch."})";
  // The comparison is by character, so 0.375, -1 and 1240 must come back as spelled; 1240.0 would
  // fail.
  const std::string at_message =
      R"({"message":"r7","path":[],"part":-1,"share":0.375,"offset":1240,"width":380})";
  for (const std::string& peek : {peek_at_place, peek_on_branch}) {
    for (const std::string& scroll : {at_message, std::string(R"("end")")}) {
      // The members stand in the order the writer uses, and `scroll` is spelled 480.0, since 480
      // would be read but written back differently. `diagram` is left out because an absent value
      // is not written.
      const std::string stored = R"({"page":"guide/setup","above":["guide"],"place":{"block":"setup/3","share":0.25},)"
                                 R"("scroll":480.0,"conversation":"c3","thread_view":"floating","conversation_scroll":)" +
                                 scroll + R"(,"peek":)" + peek + R"(,"focus":"code","at":"2025-03-01T09:30:00.250Z"})";
      const Reading read = record::from_text<Reading>(stored);
      EXPECT_TRUE(read.peek.has_value()) << stored;
      EXPECT_TRUE(read.conversation_scroll.has_value()) << stored;
      EXPECT_EQ(record::to_compact(read), stored);
      EXPECT_EQ(json::to_compact(record::to_value(read)), stored);
      EXPECT_EQ(record::from_value<Reading>(json::parse(stored)), read);
    }
  }
}

TEST(ReadingRecords, ArrayForms) {
  // One element for each key, in the order of the object form. The required `at` comes eleventh,
  // after all the optional keys, so the array cannot be cut short.
  const std::string eleven = R"(["a",["up"],null,null,120,null,null,null,null,null,"2025-01-01T10:00:00Z"])";
  // The length in this error is the index of the first required element that is lacking, not the
  // count given: `["a"]` has one element, yet the optional ones after it are passed over and `at`,
  // index 10, is reported.
  const std::string len10 = "invalid length 10, expected struct Reading with 11 elements";
  // A twelfth element is one too many, and each reader words that differently, so that row spells
  // out all three outcomes.
  cases::check<Reading>({
      {eleven, wrote(R"({"page":"a","above":["up"],"scroll":120.0,"at":"2025-01-01T10:00:00Z"})")},
      {"[]", "invalid length 0, expected struct Reading with 11 elements at line 1 column 2"},
      {R"(["a"])", len10},
      {R"(["a",[],null,null,0])", len10},
      {R"(["a",[],null,null,0,null,null,null,null,null])", len10},
      {R"(["a",[],null,null,0,null,null,null,null,null,"2025-01-01T10:00:00Z",1])", "trailing characters",
       "invalid length 12, expected fewer elements in array", "invalid length 12, expected 11 elements in sequence"},
  });
  cases::check<ReadingPlace>({
      {"[]", "invalid length 0, expected struct ReadingPlace with 2 elements"},
      {R"(["b/1"])", "invalid length 1, expected struct ReadingPlace with 2 elements"},
      {R"(["b/1",0])", wrote(R"({"block":"b/1","share":0.0})")},
      {R"({"share":0.5})", "missing field `block`"},
  });
}

TEST(ReadingRecords, ScrollIsAlwaysWrittenAsAFloat) {
  Reading r{.page = "p", .at = at("2025-01-01T00:00:00Z")};
  // These four are checked for the round trip only, so the spelling of 1e16 is left open; it must
  // merely read back to an equal record.
  for (double scroll : {0.0, 120.0, 1e16, 0.5}) {
    r.scroll = scroll;
    std::string text = record::to_compact(r);
    EXPECT_EQ(record::from_text<Reading>(text), r) << text;
  }
  r.scroll = 120;
  EXPECT_EQ(record::to_compact(r), R"({"page":"p","scroll":120.0,"at":"2025-01-01T00:00:00Z"})");
  EXPECT_EQ(json::to_compact(record::to_value(r)), record::to_compact(r));
}

TEST(ReadingRecords, RenamedPageIsFollowed) {
  // `a` is the page itself and also two entries of `above`, so a rename that stopped at the first
  // match would fail; the `x` between them must stay.
  Reading r{.page = "a", .above = {"a", "x", "a"}, .at = at("2025-01-01T00:00:00Z")};
  rename_page(r, "a", "b");
  EXPECT_EQ(r.page, "b");
  EXPECT_EQ(r.above, (std::vector<std::string>{"b", "x", "b"}));
  Reading other{.page = "c", .above = {"x"}, .at = at("2025-01-01T00:00:00Z")};
  Reading before = other;
  rename_page(other, "a", "b");
  EXPECT_EQ(other, before);
}

}  // namespace
}  // namespace zenip::model
