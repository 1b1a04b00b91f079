/*
 * Pins down the JSON form of an anchor, a choice among seven shapes told apart by a `type` tag.
 * The shapes are first checked as plain records without the tag, then as a whole through three
 * ways of reading: from text, from a parsed value and from content. The full sample records serve
 * the rule checks, the round trip and the golden files, so a change to one reaches all three. The
 * remaining tests cover numbers that JSON cannot hold and the debug text, which follows other
 * rules than the JSON.
 */
#include <gtest/gtest.h>

#include "model/shared/anchor.hpp"
#include "model/read_cases.hpp"
#include "record_cases.hpp"

namespace zenip::model {
namespace {

using cases::Case;
using cases::wrote;

// The first region has a size and the second has none, so the list is written with both kinds of
// element.
AnchorBlock full_block() {
  return {.block = "bilder/2",
          .part = "column:Status",
          .regions = {{.x = 0.1, .y = 0.2, .w = 0.3, .h = 0.4}, Region{0.5, 0.75, {}, {}}},
          .time = TimeSpan{.start = 65.0, .end = 72.5},
          .checksum = "9f2c",
          .quote = "the words",
          .prefix = "before ",
          .suffix = " after",
          .excerpt = "the block's text",
          .view = ViewLevel{.layout = "board", .level = "column Done"}};
}

// `old_side` goes by `old` in JSON and by `Old` in the debug text.
AnchorSource full_source() {
  return {.start_line = 10,
          .end_line = 12,
          .quote = "fn main",
          .side = Side::old_side,
          .commit = "0123456789abcdef",
          .excerpt = "fn main() {\n}"};
}

AnchorMessage full_message() {
  return {.comment = "c3", .reply = "r12", .by = "claude", .quote = "yes", .prefix = "I say ", .suffix = "."};
}

TEST(AnchorRecords, GenericRules) {
  // `type` is not among the keys: the tag belongs to the choice around the shape, not to the
  // shape's own record.
  test::check_record<AnchorNode>({.name = "variant Anchor::Node", .keys = {"key"}, .required = {"key"},
                                  .array_required = {"key"}},
                                 AnchorNode{"Screen"});
  // The order of keys is also the order in an array after the tag: `["edge","A","B"]` puts A in
  // `from` and B in `to`. A key inserted between them would change what existing arrays mean.
  test::check_record<AnchorEdge>({.name = "variant Anchor::Edge",
                                  .keys = {"from", "to", "label", "index"},
                                  .required = {"from", "to"},
                                  .array_required = {"from", "to"},
                                  .nullable = {"label", "index"}},
                                 AnchorEdge{.from = "A", .to = "B", .label = "calls", .index = 1});
  // Neither coordinate may be missing or null, so a point written with a null in it does not read
  // back.
  test::check_record<AnchorPoint>({.name = "variant Anchor::Point", .keys = {"x", "y"}, .required = {"x", "y"},
                                   .array_required = {"x", "y"}},
                                  AnchorPoint{.x = 120.5, .y = -3.0});
  // Line numbers are unsigned 32-bit integers: -1, 2.5 and 4294967296 are refused in the cases
  // below.
  test::check_record<AnchorSource>({.name = "variant Anchor::Source",
                                    .keys = {"start_line", "end_line", "quote", "side", "commit", "excerpt"},
                                    .required = {"start_line", "end_line"},
                                    .array_required = {"start_line", "end_line"},
                                    .nullable = {"quote", "side", "commit", "excerpt"}},
                                   full_source());
  // `regions` is neither required nor nullable: a missing or empty list leaves no key when
  // written, while a null is an error.
  test::check_record<AnchorBlock>(
      {.name = "variant Anchor::Block",
       .keys = {"block", "part", "regions", "time", "checksum", "quote", "prefix", "suffix", "excerpt", "view"},
       .required = {"block"},
       .array_required = {"block"},
       .nullable = {"part", "time", "checksum", "quote", "prefix", "suffix", "excerpt", "view"}},
      full_block());
  test::check_record<AnchorMessage>({.name = "variant Anchor::Message",
                                     .keys = {"comment", "reply", "by", "quote", "prefix", "suffix"},
                                     .required = {"comment"},
                                     .array_required = {"comment"},
                                     .nullable = {"reply", "by", "quote", "prefix", "suffix"}},
                                    full_message());
  // Nothing is required, so the tag alone makes a complete anchor, as an object with just `type`
  // or as `["document"]`.
  test::check_record<AnchorDocument>(
      {.name = "variant Anchor::Document", .keys = {"part"}, .nullable = {"part"}}, AnchorDocument{"checks"});
  // Two numbers are enough for a region, as in `[0.5,0.25]`; one number fails with length 1, the
  // position of `y`.
  test::check_record<Region>({.name = "Region", .keys = {"x", "y", "w", "h"}, .required = {"x", "y"},
                              .array_required = {"x", "y"}, .nullable = {"w", "h"}},
                             Region{.x = 0.1, .y = 0.2, .w = 0.3, .h = 0.4});
  // A span may lack its end, so `{"start":65}` is complete, and `[65,72]` sets both.
  test::check_record<TimeSpan>({.name = "TimeSpan", .keys = {"start", "end"}, .required = {"start"},
                                .array_required = {"start"}, .nullable = {"end"}},
                               TimeSpan{.start = 65.0, .end = 72.0});
  test::check_record<ViewLevel>({.name = "ViewLevel", .keys = {"layout", "level"}, .required = {"layout"},
                                 .array_required = {"layout"}, .nullable = {"level"}},
                                ViewLevel{.layout = "table", .level = "row Plan"});
}

TEST(AnchorRecords, Cases) {
  // The order is more than wording: where a numbered tag is accepted it is an index into this
  // list, so 0 is `node`, 3 is `source` and 6 is `document`.
  const std::string variants =
      "one of `node`, `edge`, `point`, `source`, `block`, `message`, `document`";
  // The tag of an array is taken off before the rest is counted, so `["edge","A"]` fails with
  // length 1, the position of `to` among the fields. Tag 7 is one past the last of the seven
  // variants, so even where numbers are accepted it fails, with the allowed range in the message.
  // Whole numbers are accepted for coordinates and times but written with a fraction: 12 becomes
  // `12.0`.
  const std::vector<Case> table = {
      // the tag may stand anywhere; keys of other variants are skipped
      {R"({"key":"A","type":"node"})", wrote(R"({"type":"node","key":"A"})")},
      {R"({"type":"node","key":"A","from":"B"})", wrote(R"({"type":"node","key":"A"})")},
      {R"({"key":"A"})", "missing field `type`"},
      {R"({"type":"node","type":"node","key":"A"})", "duplicate field `type`",
       wrote(R"({"type":"node","key":"A"})"), "duplicate field `type`"},
      {R"({"type":"Node","key":"A"})", "unknown variant `Node`, expected " + variants},
      {R"({"type":"edge","from":"A"})", "missing field `to`"},
      {R"({"type":"edge","from":"A","to":"B","label":null,"index":null})",
       wrote(R"({"type":"edge","from":"A","to":"B"})")},
      {R"({"type":"edge","from":"A","to":"B","index":0})", wrote(R"({"type":"edge","from":"A","to":"B","index":0})")},
      // numbered tags only where an enclosing reader set the entries aside
      {R"({"type":3,"start_line":1,"end_line":2})", "invalid type: integer `3`, expected variant identifier", "",
       wrote(R"({"type":"source","start_line":1,"end_line":2})")},
      {R"({"type":7})", "invalid type: integer `7`, expected variant identifier", "",
       "invalid value: integer `7`, expected variant index 0 <= i < 7"},
      {R"({"type":6,"part":"checks"})", "invalid type: integer `6`, expected variant identifier", "",
       wrote(R"({"type":"document","part":"checks"})")},
      {R"({"type":0,"key":"A"})", "invalid type: integer `0`, expected variant identifier", "",
       wrote(R"({"type":"node","key":"A"})")},
      {R"({"type":-1})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"type":1.0})", "invalid type: floating point `1.0`, expected variant identifier"},
      {R"({"type":true})", "invalid type: boolean `true`, expected variant identifier"},
      // the array form: the tag first
      {R"(["edge","A","B"])", wrote(R"({"type":"edge","from":"A","to":"B"})")},
      {R"(["edge","A"])", "invalid length 1, expected struct variant Anchor::Edge with 4 elements"},
      {R"(["source",10,12])", wrote(R"({"type":"source","start_line":10,"end_line":12})")},
      {R"(["source",10])", "invalid length 1, expected struct variant Anchor::Source with 6 elements"},
      {R"(["node","A","B"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["document"])", wrote(R"({"type":"document"})")},
      {"[]", "missing field `type`"},
      {R"("node")", "invalid type: string \"node\", expected internally tagged enum Anchor"},
      {"null", "invalid type: null, expected internally tagged enum Anchor"},
      // values
      {R"({"type":"source","start_line":-1,"end_line":2})", "invalid value: integer `-1`, expected u32"},
      {R"({"type":"source","start_line":4294967296,"end_line":2})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"type":"source","start_line":2.5,"end_line":2})", "invalid type: floating point `2.5`, expected u32"},
      {R"({"type":"source","start_line":1,"end_line":2,"side":"Old"})",
       "unknown variant `Old`, expected `old` or `new`"},
      {R"({"type":"source","start_line":1,"end_line":2,"side":{"new":null}})",
       wrote(R"({"type":"source","start_line":1,"end_line":2,"side":"new"})")},
      {R"({"type":"point","x":12,"y":1})", wrote(R"({"type":"point","x":12.0,"y":1.0})")},
      {R"({"type":"point","x":"12","y":1})", "invalid type: string \"12\", expected f64"},
      // block anchors: regions, time, view
      {R"({"type":"block","block":"b/1"})", wrote(R"({"type":"block","block":"b/1"})")},
      {R"({"type":"block","block":"b/1","regions":[]})", wrote(R"({"type":"block","block":"b/1"})")},
      {R"({"type":"block","block":"b/1","regions":null})", "invalid type: null, expected a sequence"},
      {R"({"type":"block","block":"b/1","regions":[{"x":0.5,"y":0.5,"w":0.1,"note":[1]}]})",
       wrote(R"({"type":"block","block":"b/1","regions":[{"x":0.5,"y":0.5,"w":0.1}]})")},
      {R"({"type":"block","block":"b/1","regions":[[0.5,0.25]]})",
       wrote(R"({"type":"block","block":"b/1","regions":[{"x":0.5,"y":0.25}]})")},
      {R"({"type":"block","block":"b/1","regions":[[0.5]]})",
       "invalid length 1, expected struct Region with 4 elements"},
      {R"({"type":"block","block":"b/1","time":{"start":65}})",
       wrote(R"({"type":"block","block":"b/1","time":{"start":65.0}})")},
      {R"({"type":"block","block":"b/1","time":[65,72]})",
       wrote(R"({"type":"block","block":"b/1","time":{"start":65.0,"end":72.0}})")},
      {R"({"type":"block","block":"b/1","time":"1:05"})", "invalid type: string \"1:05\", expected struct TimeSpan"},
      {R"({"type":"block","block":"b/1","time":null,"view":null})", wrote(R"({"type":"block","block":"b/1"})")},
      {R"({"type":"block","block":"b/1","view":{"level":"card"}})", "missing field `layout`"},
      {R"({"type":"block","block":"b/1","view":["board"]})",
       wrote(R"({"type":"block","block":"b/1","view":{"layout":"board"}})")},
      {R"({"type":"document"})", wrote(R"({"type":"document"})")},
      {R"({"type":"message","reply":"r1"})", "missing field `comment`"},
  };
  cases::check<Anchor>(table);
}

TEST(AnchorRecords, WrittenTagFirstAndReadBackFromEveryForm) {
  // One anchor for each variant; a new variant has to be added here by hand, or its round trip
  // goes untested.
  const std::vector<Anchor> anchors = {AnchorNode{"Screen"},
                                       AnchorEdge{.from = "A", .to = "B", .label = "calls", .index = 1},
                                       AnchorPoint{.x = 120.0, .y = 45.5},
                                       full_source(),
                                       full_block(),
                                       full_message(),
                                       AnchorDocument{}};
  for (const Anchor& anchor : anchors) {
    json::value v = record::to_value(anchor);
    // Ends the test on a mismatch, because get_object does not check the kind of the value itself.
    ASSERT_TRUE(v.is_object());
    // The object keeps the order of insertion, so its first entry is the one the writer put in
    // first.
    EXPECT_EQ(v.get_object().begin()->key(), "type");
    EXPECT_EQ(v.get_object().begin()->value().as_string(), anchor_type(anchor));
    // The three ways of reading are checked one by one, since input accepted by one may be refused
    // by another, as the numbered tags above show.
    EXPECT_EQ(record::from_text<Anchor>(record::to_pretty(anchor)), anchor);
    EXPECT_EQ(record::from_value<Anchor>(v), anchor);
    EXPECT_EQ(record::from_content<Anchor>(json::to_content(v)), anchor);
  }
  // With `part` absent nothing but the tag remains; no null is written for it.
  EXPECT_EQ(record::to_compact(Anchor{AnchorDocument{}}), R"({"type":"document"})");
}

TEST(AnchorRecords, NonFiniteNumbersDoNotEnter) {
  // Written, an infinite coordinate would become null and the anchor would not read
  // back; an in-memory value that holds one is refused where it enters.
  json::value v = {{"type", "point"}, {"x", std::numeric_limits<double>::infinity()}, {"y", 1.0}};
  // JSON text has no spelling for infinity, so the number is put straight into a value in memory.
  // The error names the field that held it.
  EXPECT_EQ(test::error_of([&] { record::from_value<Anchor>(v); }), "x must be a finite number");
  // A struct filled in code does not pass through that check, and the writer does not refuse it
  // either: NaN comes out as null. Keeping coordinates finite is up to the code that builds the
  // point.
  EXPECT_EQ(record::to_compact(Anchor{AnchorPoint{.x = std::nan(""), .y = 1}}), R"({"type":"point","x":null,"y":1.0})");
}

TEST(AnchorRecords, DebugRendering) {
  struct Row {
    Anchor anchor;
    std::string expected;
  };
  // The shapes are mostly filled by position, so moving a field in a struct breaks a row or puts a
  // value elsewhere. Unlike the JSON, the debug text shows absent fields as `None`, wraps present
  // optional ones in `Some(...)` and puts the shape's name in front instead of a tag. A coordinate
  // of 10 becomes `10.0`, while the index 1 stays an integer. Quotes and line feeds inside a
  // string are escaped, which keeps the text on one line.
  const Row rows[] = {
      {AnchorNode{"Screen"}, R"(Node { key: "Screen" })"},
      {AnchorEdge{"A", "B", {}, 1}, R"(Edge { from: "A", to: "B", label: None, index: Some(1) })"},
      {AnchorPoint{.x = 10, .y = 0.5}, "Point { x: 10.0, y: 0.5 }"},
      {AnchorSource{3, 4, {}, Side::old_side, {}, {}},
       "Source { start_line: 3, end_line: 4, quote: None, side: Some(Old), commit: None, excerpt: None }"},
      {AnchorBlock{"b/1", {}, {Region{0.5, 0.25, {}, {}}}, TimeSpan{65, {}}, {}, "say \"hi\"\n", {}, {}, {},
                   ViewLevel{"board", {}}},
       R"(Block { block: "b/1", part: None, regions: [Region { x: 0.5, y: 0.25, w: None, h: None }], )"
       R"(time: Some(TimeSpan { start: 65.0, end: None }), checksum: None, quote: Some("say \"hi\"\n"), )"
       R"(prefix: None, suffix: None, excerpt: None, view: Some(ViewLevel { layout: "board", level: None }) })"},
      {AnchorBlock{"b/2", {}, {}, {}, {}, {}, {}, {}, {}, {}},
       R"(Block { block: "b/2", part: None, regions: [], time: None, checksum: None, quote: None, )"
       R"(prefix: None, suffix: None, excerpt: None, view: None })"},
      {AnchorMessage{"c3", {}, "claude", {}, {}, {}},
       R"(Message { comment: "c3", reply: None, by: Some("claude"), quote: None, prefix: None, suffix: None })"},
      {AnchorDocument{}, "Document { part: None }"},
  };
  for (const Row& row : rows) EXPECT_EQ(debug_anchor(row.anchor), row.expected);
}

TEST(AnchorRecords, GoldenFiles) {
  // Sets no optional field, so the minimal file shows which keys a shape cannot do without.
  const std::vector<Anchor> minimal = {AnchorNode{"Screen"},
                                       AnchorEdge{.from = "A", .to = "B"},
                                       AnchorPoint{.x = 120.0, .y = 45.5},
                                       AnchorSource{.start_line = 10, .end_line = 12},
                                       AnchorBlock{.block = "intro/2"},
                                       AnchorMessage{.comment = "c3"},
                                       AnchorDocument{}};
  EXPECT_EQ(test::expect_golden<std::vector<Anchor>>(test::fixture("anchor.min.json")), minimal);
  // Vectors are compared element by element, so the order has to be that of the array in the file.
  // The negative y covers a signed coordinate.
  const std::vector<Anchor> full = {AnchorNode{"Screen"},
                                    AnchorEdge{.from = "A", .to = "B", .label = "calls", .index = 1},
                                    AnchorPoint{.x = 120.5, .y = -3.0},
                                    full_source(),
                                    full_block(),
                                    full_message(),
                                    AnchorDocument{"checks"}};
  EXPECT_EQ(test::expect_golden<std::vector<Anchor>>(test::fixture("anchor.max.json")), full);
}

}  // namespace
}  // namespace zenip::model
