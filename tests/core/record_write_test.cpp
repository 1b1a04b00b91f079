// The writing rules: key order, omissions, the three outputs, flattening.
#include <gtest/gtest.h>

#include <cmath>

#include "record_samples.hpp"
#include "support/record_suite.hpp"

namespace zenip::samples {
namespace {

// Fills the record that most of the tests below start from. `note`, `reviewer`, `tags`, `counts`,
// `hidden` and `size` keep their defaults, so the value as returned shows what is omitted, and a
// test sets those fields itself to see them written.
Forms sample() {
  Forms f;
  f.count = 7;
  f.ratio = 1e15;
  f.flag = true;
  f.delta = -1;
  // The space after `\x01` ends the hex escape, which would otherwise take in hex digits that
  // follow it.
  f.name = "tab\there \"q\" \x01 \xC3\xA9";
  f.path = "/tmp/x y";
  f.at = *time::parse_rfc3339("2025-01-01T00:00:00.25Z");
  f.status = CommentStatus::pending;
  // `z` stands before `a` and is written in that order: a free value keeps the order of its keys,
  // unlike the `counts` map.
  f.data = json::parse(R"({"z":[],"a":{}})");
  return f;
}

// The two bytes of the accented letter stand in an ordinary literal between the raw ones, since a
// raw literal would keep `\xC3` as four characters.
TEST(RecordWrite, KeyOrderAndOmissions) {
  // Absent optionals are left out, never null; `null_absent` writes null; empty
  // lists and maps, false and zero are left out where the table says so.
  EXPECT_EQ(record::to_compact(sample()),
            R"({"count":7,"ratio":1000000000000000.0,"flag":true,"delta":-1,"name":"tab\there \"q\" \u0001 )"
            "\xC3\xA9"
            R"(","path":"/tmp/x y","at":"2025-01-01T00:00:00.250Z","status":"pending","reviewer":null,)"
            R"("data":{"z":[],"a":{}}})");
  Forms f = sample();
  f.note = "n";
  f.reviewer = "r";
  f.tags = {"b", "a"};
  f.counts = {{"b", 1}, {"a", -2}};  // written in byte order whatever the order added
  f.hidden = true;
  f.size = 3;
  // A null free value is still written, as `"data":null`; it has no omission rule as `size` or
  // `tags` have.
  f.data = nullptr;
  EXPECT_EQ(record::to_compact(f),
            R"({"count":7,"ratio":1000000000000000.0,"flag":true,"delta":-1,"name":"tab\there \"q\" \u0001 )"
            "\xC3\xA9"
            R"(","path":"/tmp/x y","at":"2025-01-01T00:00:00.250Z","status":"pending","note":"n","reviewer":"r",)"
            R"("tags":["b","a"],"counts":{"a":-2,"b":1},"hidden":true,"size":3,"data":null})");
}

TEST(RecordWrite, IndentedLayout) {
  // The empty list is written as `[]` here because `value` is a union holding it, while an empty
  // `tags` in `Forms` is left out. The absent `label` leaves no line behind.
  Holder h{.value = std::vector<std::string>{}, .anchor = AnchorEdge{"a", "b", std::nullopt}, .conflicts = {{"o", "t"}}};
  const std::string expected =
      "{\n"
      "  \"value\": [],\n"
      "  \"anchor\": {\n"
      "    \"type\": \"edge\",\n"
      "    \"from\": \"a\",\n"
      "    \"to\": \"b\"\n"
      "  },\n"
      "  \"conflicts\": [\n"
      "    {\n"
      "      \"ours\": \"o\",\n"
      "      \"theirs\": \"t\"\n"
      "    }\n"
      "  ]\n"
      "}";
  EXPECT_EQ(record::to_pretty(h), expected);
  // The direct writer and the way through a `json::value` must give the same bytes, so a change to
  // the layout or key order of one has to be made in the other.
  EXPECT_EQ(json::to_pretty(record::to_value(h)), expected);
  EXPECT_EQ(record::to_compact(h), R"({"value":[],"anchor":{"type":"edge","from":"a","to":"b"},"conflicts":[{"ours":"o","theirs":"t"}]})");
  Forms f = sample();
  EXPECT_EQ(record::to_pretty(f), json::to_pretty(record::to_value(f)));
}

TEST(RecordWrite, UnionsWriteTheTagFirstAndFlatten) {
  Condition c{.text = "t", .met_at = std::nullopt, .awaited = AwaitQueue{"q"}};
  EXPECT_EQ(record::to_compact(c), R"({"text":"t","kind":"queue","queue":"q"})");
  // `AwaitMain` has no keys, so its tag is all that it adds to the object.
  c.awaited = AwaitMain{};
  // Seven nanoseconds need all nine digits of the fraction, whereas the quarter second in
  // `sample()` is written with three, as `.250`.
  c.met_at = time::Timestamp{0, 7};
  EXPECT_EQ(record::to_compact(c), R"({"text":"t","met_at":"1970-01-01T00:00:00.000000007Z","kind":"main"})");
  EXPECT_EQ(json::to_compact(record::to_value(c)), record::to_compact(c));
  EXPECT_EQ(record::to_compact(Anchor{AnchorNode{"n"}}), R"({"type":"node","node":"n"})");
  // An untagged union writes the bare value it holds; the double keeps its `.0`.
  EXPECT_EQ(record::to_compact(PropertyValue{2.0}), "2.0");
  EXPECT_EQ(record::to_compact(PropertyValue{std::string("x")}), R"("x")");
}

TEST(RecordWrite, FlattenedIntoAHandlersObject) {
  // A handler's object: the record's keys first, then its own in the order it adds them;
  // setting one of the record's keys keeps its place.
  json::object result;
  // This key is set before the flattening and stays first: `flatten_into` adds to the object and
  // leaves what is there.
  result["session"] = "s1";
  record::flatten_into(result, Page{"guide/intro", "Intro"});
  result["url"] = "/p/guide/intro";
  // `id` already came from the record, so its value changes in second place, ahead of `title`,
  // although this assignment comes last.
  result["id"] = "guide/start";
  EXPECT_EQ(json::to_compact(result), R"({"session":"s1","id":"guide/start","title":"Intro","url":"/p/guide/intro"})");
}

TEST(RecordWrite, PathThatIsNotUtf8CannotBeWritten) {
  Forms f = sample();
  f.path = std::string("/tmp/\xff\xfe");
  // Five keys come before `path` in the record, so text appended to `out` before the failure would
  // show here. A failed write must leave the caller's text as it was.
  std::string out = "kept";
  EXPECT_EQ(test::error_of([&] { record::write_compact(out, f); }), "path contains invalid UTF-8 characters");
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(test::error_of([&] { record::write_pretty(out, f); }), "path contains invalid UTF-8 characters");
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(test::error_of([&] { record::to_value(f); }), "path contains invalid UTF-8 characters");
}

TEST(RecordWrite, FloatsFollowTheNumberRules) {
  struct Case {
    double number;
    std::string text;
  };
  // Fixed notation still holds at 1e15 and gives way to an exponent at 1e16. Negative zero keeps
  // its sign, and NaN becomes null, as JSON has no number for it.
  const Case cases[] = {{1e16, "1e+16"}, {1e15, "1000000000000000.0"}, {0.000001, "1e-6"}, {3, "3.0"},
                        {-0.0, "-0.0"},  {std::nan(""), "null"}};
  for (const auto& c : cases) {
    Forms f = sample();
    f.ratio = c.number;
    json::value v = record::to_value(f);
    EXPECT_EQ(json::to_compact(v.at("ratio")), c.text);
    // The comma makes the match cover the whole number: `3.0` would otherwise also be found in
    // `3.05`. It is there in each case because `flag` follows `ratio` and is never omitted.
    EXPECT_NE(record::to_compact(f).find("\"ratio\":" + c.text + ","), std::string::npos) << c.text;
  }
}

TEST(RecordWrite, GenericSuiteOverSampleRecords) {
  test::check_record<Conflict>({.name = "Conflict",
                                .keys = {"ours", "theirs"},
                                .required = {"ours", "theirs"},
                                .array_required = {"ours", "theirs"}},
                               Conflict{"a", "b"});
  // `c` has a default and is missing from both required lists, yet `d` after it is required in the
  // array form too.
  test::check_record<Gap>({.name = "Gap",
                           .keys = {"a", "b", "c", "d"},
                           .required = {"a", "b", "d"},
                           .array_required = {"a", "b", "d"}},
                          Gap{"a", "b", {"c"}, "d"});
  test::check_record<Strict>({.name = "Strict", .keys = {"a"}, .required = {"a"}, .array_required = {"a"},
                              .refuses_unknown = true},
                             Strict{"a"});
  // Each optional or defaulted field gets a value that is written, so the text holds all fifteen
  // keys listed below.
  Forms full = sample();
  full.note = "n";
  full.reviewer = "r";
  full.tags = {"t"};
  full.counts = {{"k", 1}};
  full.hidden = true;
  full.size = 9;
  test::check_record<Forms>(
      {.name = "Forms",
       .keys = {"count", "ratio", "flag", "delta", "name", "path", "at", "status", "note", "reviewer", "tags",
                "counts", "hidden", "size", "data"},
       .required = {"count", "ratio", "flag", "delta", "name", "path", "at", "status"},
       .array_required = {"count", "ratio", "flag", "delta", "name", "path", "at", "status"},
       .nullable = {"note", "reviewer", "data"},
       .enums = {"status"}},
      full);
  // `kind` and `queue` are no fields of `Condition`: they come from the flattened `AwaitQueue`, so
  // this list of keys fits only a value holding that alternative.
  test::check_record<Condition>({.name = "Condition",
                                 .keys = {"text", "met_at", "kind", "queue"},
                                 .required = {"text", "kind", "queue"},
                                 .array_required = {},
                                 .nullable = {"met_at"},
                                 .object_only = true},
                                Condition{"t", time::Timestamp{5, 0}, AwaitQueue{"q"}});
}

}  // namespace
}  // namespace zenip::samples
