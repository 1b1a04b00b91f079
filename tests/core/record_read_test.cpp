// The reading rules, case by case, from JSON text, an in-memory value and buffered content.
#include <gtest/gtest.h>

#include <cmath>

#include "record_samples.hpp"
#include "support/record_suite.hpp"

namespace zenip::samples {
namespace {

// Holds one string for each reading source, success and failure alike, so a test can compare the
// sources with plain string equality. The member order matters, because `three` fills the struct
// by position.
struct Outcome {
  std::string text, value, content;
};

// Each source's result: "wrote <the record written back compactly>" or the error.
template <class T>
Outcome three(const std::string& input) {
  // Turns a good read into an Error too, so `error_of` hands back one string either way. The
  // "wrote " prefix tells the two apart. A failure while writing the record back is caught by the
  // same call and shows up as that source's result.
  auto one = [](auto read) {
    return test::error_of([&] {
      T record = read();
      throw Error("wrote " + record::to_compact(record));
    });
  };
  // Parsing happens inside each lambda, within `error_of`, so input that `json::parse` or
  // `json::parse_content` refuses becomes that source's outcome and does not end the test. The
  // three reads share nothing but the input string.
  return {one([&] { return record::from_text<T>(input); }),
          one([&] { return record::from_value<T>(json::parse(input)); }),
          one([&] { return record::from_content<T>(json::parse_content(input)); })};
}

// One table row. The last two members have defaults, so a row on which the sources agree needs
// just the reader, the input and one expectation.
struct Case {
  // Points at one instantiation of `three`, which lets a single table mix record types, as
  // ArrayForm does with Conflict, ViewLevel, Gap, Closed and Holder.
  Outcome (*read)(const std::string&);
  std::string input;
  std::string text;          // text errors are checked up to their position
  std::string value = {};    // empty: as text
  std::string content = {};  // empty: as value
};

// Checks each row against the three sources. The checks are EXPECTs, so a failing row does not
// keep the later ones from running.
void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // Adds the row's input to failure messages; the table is a loop, so the source line alone
    // would not tell which row failed.
    SCOPED_TRACE(c.input);
    Outcome got = c.read(c.input);
    // A written record carries no position and is compared whole, while an error from text ends in
    // one and is compared up to it.
    if (c.text.starts_with("wrote ")) {
      EXPECT_EQ(got.text, c.text);
    } else {
      // Requiring " at line " right after the expected message means a shortened message does not
      // pass: "invalid length 1" fails against "invalid length 1, expected struct ...". The line
      // and column themselves are left to the tests that compare whole strings.
      EXPECT_TRUE(got.text.starts_with(c.text + " at line ")) << got.text;
    }
    // The expected value stands in for the missing ones from left to right: value falls back to
    // text, then content to value, not to text. A row giving "duplicate field `ours`" and then a
    // "wrote ..." string must therefore repeat the error as its last member if content fails like
    // text.
    const std::string& value = c.value.empty() ? c.text : c.value;
    EXPECT_EQ(got.value, value);
    EXPECT_EQ(got.content, c.content.empty() ? value : c.content);
  }
}

// Values are raw JSON, so strings carry their own quotes. Order and spelling count:
// AliasAndRepeatedKeys changes the member at index 4, and TextPositions expects an error at column
// 112, which depends on the length of everything before `status`.
const std::vector<std::pair<std::string, std::string>> forms_base = {
    {"count", "1"},   {"ratio", "0.5"},  {"flag", "true"},
    {"delta", "-3"},  {"name", "\"n\""}, {"path", "\"/p\""},
    {"at", "\"2025-01-01T00:00:00Z\""}, {"status", "\"open\""}, {"data", "null"}};

// The base record with one key set (replaced in place, or added at the end).
std::string forms_with(const std::string& key, const std::string& value) {
  // Works on a copy, so the shared base stays the same for the next row.
  auto members = forms_base;
  bool found = false;
  for (auto& m : members) {
    // Replacing in place keeps the key's position, so an error column depends on the members
    // before it and not on the ones after.
    if (m.first == key) {
      m.second = value;
      found = true;
    }
  }
  // Reached for keys the base leaves out, such as `tags`, `note` or the undeclared `zz`.
  if (!found) members.emplace_back(key, value);
  return test::object_text(members);
}

// What the base record writes with one key's written value in place of the base one.
std::string forms_written(const std::string& key, const std::string& written) {
  // Lists the members in the order in which `describe(Tag<Forms>)` declares them, which is the
  // order of writing. `reviewer` is here although the base input lacks it, because an absent one
  // is written as null; `note`, `tags`, `counts`, `hidden` and `size` are left out when they have
  // nothing to say.
  std::vector<std::pair<std::string, std::string>> members = {
      {"count", "1"},   {"ratio", "0.5"},  {"flag", "true"},
      {"delta", "-3"},  {"name", "\"n\""}, {"path", "\"/p\""},
      {"at", "\"2025-01-01T00:00:00Z\""}, {"status", "\"open\""}, {"reviewer", "null"}, {"data", "null"}};
  for (auto& m : members) {
    // Unlike `forms_with`, a key that is not in the list is ignored and nothing is added. That is
    // why the row for `counts` spells out its whole result, and why `forms_written("data",
    // "null")` serves as the plain base result.
    if (m.first == key) m.second = written;
  }
  return "wrote " + test::object_text(members);
}

// Separates a wrong kind from a wrong size. For the u32 `count`, 4294967295 is the largest value
// taken and 5000000000 is an "invalid value", while `1.0` and `1e2` are floating point and so an
// "invalid type", even though they stand for whole numbers. In the other direction an integer is
// accepted for `ratio`, and 2 comes back as 2.0.
TEST(RecordRead, ValueForms) {
  const std::string rfc = "an RFC 3339 formatted date and time string";
  // Some rows show less obvious results. 18446744073709551616 is one more than the largest 64-bit
  // unsigned integer, so it is reported as floating point. A time with an offset is written back
  // in UTC: 10:00:00+02:00 becomes 08:00:00Z. In the `counts` map a repeated key is no error from
  // any source: `b` is given as 1 and then 3, and 3 is kept.
  run({
      {three<Forms>, forms_with("count", "5000000000"), "invalid value: integer `5000000000`, expected u32"},
      {three<Forms>, forms_with("count", "4294967295"), forms_written("count", "4294967295")},
      {three<Forms>, forms_with("count", "-1"), "invalid value: integer `-1`, expected u32"},
      {three<Forms>, forms_with("count", "1.0"), "invalid type: floating point `1.0`, expected u32"},
      {three<Forms>, forms_with("count", "1e2"), "invalid type: floating point `100.0`, expected u32"},
      {three<Forms>, forms_with("count", "\"5\""), "invalid type: string \"5\", expected u32"},
      {three<Forms>, forms_with("count", R"("a\"b\\c\td")"), R"(invalid type: string "a\"b\\c\td", expected u32)"},
      {three<Forms>, forms_with("count", "18446744073709551616"),
       "invalid type: floating point `1.8446744073709552e+19`, expected u32"},
      {three<Forms>, forms_with("ratio", "2"), forms_written("ratio", "2.0")},
      {three<Forms>, forms_with("ratio", "-2"), forms_written("ratio", "-2.0")},
      {three<Forms>, forms_with("ratio", "1e16"), forms_written("ratio", "1e+16")},
      {three<Forms>, forms_with("ratio", "\"x\""), "invalid type: string \"x\", expected f64"},
      {three<Forms>, forms_with("flag", "1"), "invalid type: integer `1`, expected a boolean"},
      {three<Forms>, forms_with("flag", "\"true\""), "invalid type: string \"true\", expected a boolean"},
      {three<Forms>, forms_with("delta", "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {three<Forms>, forms_with("delta", "-2147483649"), "invalid value: integer `-2147483649`, expected i32"},
      {three<Forms>, forms_with("delta", "-2147483648"), forms_written("delta", "-2147483648")},
      {three<Forms>, forms_with("name", "5"), "invalid type: integer `5`, expected a string"},
      {three<Forms>, forms_with("name", "[]"), "invalid type: sequence, expected a string"},
      {three<Forms>, forms_with("name", "{}"), "invalid type: map, expected a string"},
      {three<Forms>, forms_with("path", "5"), "invalid type: integer `5`, expected path string"},
      {three<Forms>, forms_with("at", "5"), "invalid type: integer `5`, expected " + rfc},
      {three<Forms>, forms_with("at", "\"2025-01-01 10:00:00+02:00\""), forms_written("at", "\"2025-01-01T08:00:00Z\"")},
      {three<Forms>, forms_with("at", "\"2025-01-01T10:00:00UTC\""), forms_written("at", "\"2025-01-01T10:00:00Z\"")},
      {three<Forms>, forms_with("at", "\"2025-01-01t10:00:00z\""), forms_written("at", "\"2025-01-01T10:00:00Z\"")},
      {three<Forms>, forms_with("at", "\"2025-13-01T00:00:00Z\""), "input is out of range"},
      {three<Forms>, forms_with("at", "\"2025-01-01T00:00:00Z x\""), "trailing input"},
      {three<Forms>, forms_with("tags", "null"), "invalid type: null, expected a sequence"},
      {three<Forms>, forms_with("counts", "[]"), "invalid type: sequence, expected a map"},
      {three<Forms>, forms_with("counts", R"({"b":1,"a":2,"b":3})"),
       R"(wrote {"count":1,"ratio":0.5,"flag":true,"delta":-3,"name":"n","path":"/p","at":"2025-01-01T00:00:00Z",)"
       R"("status":"open","reviewer":null,"counts":{"a":2,"b":3},"data":null})"},
      {three<Forms>, forms_with("note", "null"), forms_written("data", "null")},
      {three<Forms>, forms_with("zz", R"([1,{"x":[null]}])"), forms_written("data", "null")},
      {three<Forms>, forms_with("data", R"({"z":1,"a":[1,2.5,"x",-0.0]})"),
       forms_written("data", R"({"z":1,"a":[1,2.5,"x",-0.0]})")},
  });
}

// A field's option names what its values take, through optionals, lists and maps, in
// either form; a path with a NUL in it is refused, since the system would end it there.
TEST(RecordRead, PathAndSizeOptionsNameWhatTheKeysTake) {
  // The array rows reach fields by position: in `["/r",null,[],{},-1]` the -1 is the fifth element
  // and so lands in `limit`. The error says usize there, the name given by the field's option,
  // just as wrong kinds inside `more` and `named` say "path string".
  run({
      {three<Located>, R"({"root":5})", "invalid type: integer `5`, expected path string"},
      {three<Located>, R"([true])", "invalid type: boolean `true`, expected path string"},
      {three<Located>, R"({"root":"/r","dir":[]})", "invalid type: sequence, expected path string"},
      {three<Located>, R"({"root":"/r","dir":null})", R"(wrote {"root":"/r","dir":null,"more":[],"named":{},"limit":0})"},
      {three<Located>, R"({"root":"/r","more":["/a",1]})", "invalid type: integer `1`, expected path string"},
      {three<Located>, R"({"root":"/r","named":{"a":false}})", "invalid type: boolean `false`, expected path string"},
      {three<Located>, R"({"root":"/r\u0000x"})", R"(invalid value: string "/r\0x", expected a path without NUL characters)"},
      {three<Located>, R"(["/r",null,[],{},-1])", "invalid value: integer `-1`, expected usize"},
      {three<Located>, R"({"root":"/r","limit":"2"})", "invalid type: string \"2\", expected usize"},
  });
}

TEST(RecordRead, AliasAndRepeatedKeys) {
  // Starts from a copy because the key names are changed below.
  auto members = forms_base;
  // Relies on `name` being the fifth entry of `forms_base`; if that list is reordered, another key
  // gets renamed and the required `name` stays in place.
  members[4].first = "title";  // the other spelling of `name`
  EXPECT_EQ(three<Forms>(test::object_text(members)).value, forms_written("data", "null"));
  // Now both spellings are present. They fill one field, so this counts as a repeat, and the error
  // gives the field's declared name even though `title` came first.
  members.emplace_back("name", "\"m\"");
  Outcome twice = three<Forms>(test::object_text(members));
  EXPECT_TRUE(twice.text.starts_with("duplicate field `name` at line ")) << twice.text;
  EXPECT_EQ(twice.content, "duplicate field `name`");

  // A request's parameters are a value read from text: the later value wins there.
  run({{three<Conflict>, R"({"ours":"a","ours":"b","theirs":"c"})", "duplicate field `ours`",
        R"(wrote {"ours":"b","theirs":"c"})", "duplicate field `ours`"},
       {three<Conflict>, R"({"ours":"a","ours":"a","theirs":"c"})", "duplicate field `ours`",
        R"(wrote {"ours":"a","theirs":"c"})", "duplicate field `ours`"},
       {three<Conflict>, R"({})", "missing field `ours`"},
       {three<Conflict>, R"({"theirs":"x"})", "missing field `ours`"}});
}

// An enumeration value is either its name or a map with that name as the single key and null as
// its value. Names are matched exactly, case included. Content also takes an empty map in place of
// the null, which text and value refuse.
TEST(RecordRead, Enumerations) {
  // The wording follows the number of names: "one of" with commas for these three, "`user` or
  // `agent`" for two, and the bare name when there is one.
  const std::string statuses = "one of `open`, `resolved`, `pending`";
  // In the rows that give two expectations, text answers a wrong shape with a plain "expected
  // value", while value and content say what was found and what was wanted.
  run({
      {three<Forms>, forms_with("status", "\"Open\""), "unknown variant `Open`, expected " + statuses},
      {three<Forms>, forms_with("status", R"({"pending":null})"), forms_written("status", "\"pending\"")},
      {three<Forms>, forms_with("status", R"({"resolved":{}})"), "invalid type: map, expected unit",
       "invalid type: map, expected unit", forms_written("status", "\"resolved\"")},
      {three<Forms>, forms_with("status", R"({"resolved":1})"), "invalid type: integer `1`, expected unit"},
      {three<Forms>, forms_with("status", R"({"Open":null})"), "unknown variant `Open`, expected " + statuses},
      {three<Forms>, forms_with("status", "{}"), "expected value",
       "invalid value: map, expected map with a single key"},
      {three<Forms>, forms_with("status", R"({"open":null,"pending":null})"), "expected value",
       "invalid value: map, expected map with a single key"},
      {three<Forms>, forms_with("status", "5"), "expected value", "invalid type: integer `5`, expected string or map"},
      {three<Forms>, forms_with("status", "null"), "expected value", "invalid type: null, expected string or map"},
      {three<Forms>, forms_with("status", "[\"open\"]"), "expected value",
       "invalid type: sequence, expected string or map"},
  });
  // Column 7 is the closing quote of `"robot"`: the name has to be read to its end before it can
  // be looked up.
  EXPECT_EQ(test::error_of([] { record::from_text<Role>("\"robot\""); }),
            "unknown variant `robot`, expected `user` or `agent` at line 1 column 7");
  EXPECT_EQ(test::error_of([] { record::from_value<Transport>(json::parse("\"x\"")); }),
            "unknown variant `x`, expected `herdr`");
  // The map form works for an enumeration read on its own, not just for one that is a record's
  // field.
  EXPECT_EQ(record::from_value<Transport>(json::parse(R"({"herdr":null})")), Transport::herdr);
  // `from_spelling` takes the bare name without JSON quotes and reports an unknown one through an
  // empty optional instead of an Error.
  EXPECT_EQ(record::from_spelling<Role>("agent"), Role::agent);
  EXPECT_FALSE(record::from_spelling<Role>("Agent").has_value());
}

// A record may be given as an array, its fields taken in declared order. A missing trailing
// element is fine if its field may be absent, as with `level` in ViewLevel; extra elements are
// refused, and each source words that in its own way.
TEST(RecordRead, ArrayForm) {
  // The length in a "too short" error is the index of the first element that is missing and
  // needed, not the number given. For Gap, `["a","b"]` has two elements; `c` at index 2 has a
  // default and is passed over, `d` at index 3 has none, so the message says 3.
  run({
      {three<Conflict>, R"(["a"])", "invalid length 1, expected struct Conflict with 2 elements"},
      {three<Conflict>, R"(["a","b"])", R"(wrote {"ours":"a","theirs":"b"})"},
      {three<Conflict>, R"(["a","b","c"])", "trailing characters", "invalid length 3, expected fewer elements in array",
       "invalid length 3, expected 2 elements in sequence"},
      {three<ViewLevel>, R"(["grid"])", R"(wrote {"layout":"grid"})"},
      {three<ViewLevel>, R"([])", "invalid length 0, expected struct ViewLevel with 2 elements"},
      {three<ViewLevel>, R"(["grid",null])", R"(wrote {"layout":"grid"})"},
      {three<Gap>, R"(["a","b"])", "invalid length 3, expected struct Gap with 4 elements"},
      {three<Gap>, R"(["a","b",["x"],"d"])", R"(wrote {"a":"a","b":"b","c":["x"],"d":"d"})"},
      {three<Closed>, R"({"any":[1,{}]})", "wrote {}"},
      {three<Closed>, R"([])", "wrote {}"},
      {three<Closed>, R"([1])", "trailing characters", "invalid length 1, expected fewer elements in array",
       "invalid length 1, expected 0 elements in sequence"},
      {three<Conflict>, R"("x")", "invalid type: string \"x\", expected struct Conflict"},
      {three<Conflict>, "null", "invalid type: null, expected struct Conflict"},
      {three<Conflict>, "true", "invalid type: boolean `true`, expected struct Conflict"},
      {three<Conflict>, "-1.5", "invalid type: floating point `-1.5`, expected struct Conflict"},
      {three<Holder>, R"({"value":true,"conflicts":[["a","b"]]})",
       R"(wrote {"value":true,"conflicts":[{"ours":"a","theirs":"b"}]})"},
      {three<Holder>, R"({"value":true,"conflicts":[["a"]]})", "invalid length 1, expected struct Conflict with 2 elements"},
      {three<Holder>, R"({"value":true,"conflicts":{}})", "invalid type: map, expected a sequence"},
  });
}

// Unknown keys are skipped unless the record is declared with `refuse_unknown`. A refusing record
// that has no fields at all gets its own wording, since there are no names to list.
TEST(RecordRead, UnknownKeys) {
  // The Conflict row puts unknown keys before, between and after the declared ones, with nested,
  // string and number values, to show that skipping one leaves the reader at the right place for
  // the next key.
  run({
      {three<Strict>, R"({"a":"x","b":[1]})", "unknown field `b`, expected `a`"},
      {three<StrictEmpty>, R"({"b":1})", "unknown field `b`, there are no fields"},
      {three<Conflict>, R"({"x":{"y":[1,2,{"z":null}]},"ours":"a","w":"\u00e9","theirs":"b","v":-1e5})",
       R"(wrote {"ours":"a","theirs":"b"})"},
  });
}

// The tag may stand anywhere among the keys of an object, but has to come first in an array. From
// content it may also be the variant's zero-based position, so `"type":1` reads as `edge`; text
// and value insist on the name.
TEST(RecordRead, TaggedUnions) {
  // Array lengths here leave out the tag. `["edge","a"]` is "invalid length 1" because one element
  // follows it, and the 3 expected are `from`, `to` and `label`. `label` may be absent, so
  // `["edge","a","b"]` is complete.
  run({
      {three<Anchor>, R"({"type":"node","node":"n1"})", R"(wrote {"type":"node","node":"n1"})"},
      {three<Anchor>, R"({"node":"n1","x":1,"type":"node"})", R"(wrote {"type":"node","node":"n1"})"},
      {three<Anchor>, R"(["edge","a","b"])", R"(wrote {"type":"edge","from":"a","to":"b"})"},
      {three<Anchor>, R"(["edge","a"])", "invalid length 1, expected struct variant Anchor::Edge with 3 elements"},
      {three<Anchor>, R"(["edge","a","b",null,4])", "invalid length 4, expected 3 elements in sequence"},
      {three<Anchor>, "[]", "missing field `type`"},
      {three<Anchor>, "{}", "missing field `type`"},
      {three<Anchor>, R"({"type":5})", "invalid type: integer `5`, expected variant identifier",
       "invalid type: integer `5`, expected variant identifier",
       "invalid value: integer `5`, expected variant index 0 <= i < 2"},
      {three<Anchor>, R"({"type":1,"from":"a","to":"b"})", "invalid type: integer `1`, expected variant identifier",
       "invalid type: integer `1`, expected variant identifier", R"(wrote {"type":"edge","from":"a","to":"b"})"},
      {three<Anchor>, R"({"type":"nope"})", "unknown variant `nope`, expected `node` or `edge`"},
      {three<Anchor>, R"({"type":"node","type":"node","node":"x"})", "duplicate field `type`",
       R"(wrote {"type":"node","node":"x"})", "duplicate field `type`"},
      {three<Anchor>, R"("x")", "invalid type: string \"x\", expected internally tagged enum Anchor"},
      {three<Anchor>, "5", "invalid type: integer `5`, expected internally tagged enum Anchor"},
      {three<Anchor>, R"({"type":"edge","from":"a"})", "missing field `to`"},
      {three<Anchor>, R"({"type":"edge","from":"a","to":"b","to":"c"})", "duplicate field `to`",
       R"(wrote {"type":"edge","from":"a","to":"c"})", "duplicate field `to`"},
  });
}

// The variant's keys, tag included, sit beside the record's own keys and may be mixed with them in
// any order. Writing always puts them after the record's own, since the flattened field is
// declared last. A record like this has no array form.
TEST(RecordRead, FlattenedUnion) {
  // Where a key is repeated, the value source sees just the later one. With `kind` given as
  // `queue` and then `time`, it reads a `time` variant and so complains about the missing `at`. In
  // the 1e999 row it is `json::parse` that fails, before a record is read, which is why the value
  // error carries a position as well.
  run({
      {three<Condition>, R"({"text":"t","kind":"queue","queue":"q"})", R"(wrote {"text":"t","kind":"queue","queue":"q"})"},
      {three<Condition>, R"({"kind":"time","at":"2025-01-01T00:00:00Z","text":"t","met_at":"2025-01-02T00:00:00Z"})",
       R"(wrote {"text":"t","met_at":"2025-01-02T00:00:00Z","kind":"time","at":"2025-01-01T00:00:00Z"})"},
      // Set aside by the enclosing reader, the tag may be the variant's position.
      {three<Condition>, R"({"text":"t","kind":2})", R"(wrote {"text":"t","kind":"main"})"},
      {three<Condition>, R"({"text":"t","kind":9})", "invalid value: integer `9`, expected variant index 0 <= i < 3"},
      {three<Condition>, R"({"text":"t"})", "missing field `kind`"},
      {three<Condition>, R"({"kind":"main"})", "missing field `text`"},
      {three<Condition>, R"(["t"])", "invalid type: sequence, expected struct Condition"},
      {three<Condition>, R"({"text":"t","kind":"queue","queue":"q","queue":"r"})", "duplicate field `queue`",
       R"(wrote {"text":"t","kind":"queue","queue":"r"})", "duplicate field `queue`"},
      {three<Condition>, R"({"text":"t","kind":"main","extra":{"x":1}})", R"(wrote {"text":"t","kind":"main"})"},
      {three<Condition>, R"({"text":"t","kind":"time","at":5})",
       "invalid type: integer `5`, expected an RFC 3339 formatted date and time string"},
      // The tag first: the variant's keys and the record's own ones mixed after it.
      {three<Condition>, R"({"kind":"queue","queue":"q","text":"t"})", R"(wrote {"text":"t","kind":"queue","queue":"q"})"},
      {three<Condition>, R"({"kind":"main","text":"t","extra":[1,{"x":null}]})", R"(wrote {"text":"t","kind":"main"})"},
      {three<Condition>, R"({"kind":"queue","queue":5,"text":"t"})", "invalid type: integer `5`, expected a string"},
      {three<Condition>, R"({"kind":"time","text":"t"})", "missing field `at`"},
      {three<Condition>, R"({"kind":"main","text":"t","text":"u"})", "duplicate field `text`",
       R"(wrote {"text":"u","kind":"main"})", "duplicate field `text`"},
      {three<Condition>, R"({"kind":"queue","queue":"q","kind":"time","text":"t"})", "duplicate field `kind`",
       "missing field `at`", "duplicate field `kind`"},
      {three<Condition>, R"({"kind":"queue","queue":"q","extra":1e999,"text":"t"})", "number out of range",
       "number out of range at line 1 column 41"},
      {three<Condition>, R"({"kind":"nope","text":"t"})",
       "unknown variant `nope`, expected one of `queue`, `time`, `main`"},
  });
}

// The first row shows the rule: the 5 stands at column 26, but the error gives 38, the record's
// closing brace. A failure in one of the record's own fields is reported on the spot instead, so
// in the second row the repeated `text` at column 44 wins over the earlier bad `queue`.
TEST(RecordRead, FlattenedUnionFailuresStandAfterTheRecord) {
  // However the variant was read, its failures are found once the whole record is in.
  const std::pair<std::string, std::string> cases[] = {
      {R"([{"kind":"queue","queue":5,"text":"t"}])", "invalid type: integer `5`, expected a string at line 1 column 38"},
      {R"([{"kind":"queue","queue":5,"text":"t","text":"u"}])", "duplicate field `text` at line 1 column 44"},
      {R"([{"kind":"time","text":"t"} ])", "missing field `at` at line 1 column 27"},
      {R"([{"kind":"main","text":"t"},{"kind":"queue","text":"t"}])", "missing field `queue` at line 1 column 55"},
      {R"([{"kind":"main","text":"t"},{"kind":"main","text":5}])",
       "invalid type: integer `5`, expected a string at line 1 column 51"},
      {R"([{"kind":"main","text":"t"},{"kind":"queue","queue":"q","text":"t"} x])",
       "expected `,` or `]` at line 1 column 69"},
      {"[{\"kind\":\"main\",\n  \"text\":\"t\",\n  \"extra\":1e999}]", "number out of range at line 3 column 15"},
      {R"([{"kind":"main","text":"t"},{"kind":"main","text":"t"}])", ""},
  };
  // An empty expected error marks the row that must read without failing; `error_of` answers
  // "(ok)" when nothing is thrown.
  for (const auto& [input, error] : cases) {
    // Compares the whole string, position included, which `run` does not do. Reading a list puts
    // records after one another, so the columns are seen to count from the start of the line and
    // not from the start of the record.
    EXPECT_EQ(test::error_of([&] { record::from_text<std::vector<Condition>>(input); }), error.empty() ? "(ok)" : error)
        << input;
  }
}

// With no tag, the shape of the value picks the variant: a boolean, a number, a string or a list
// of strings. An integer is taken as a number and written back as 2.0. A null does not match here,
// whereas for the optional `anchor` beside it null means absent.
TEST(RecordRead, UntaggedUnions) {
  // One message covers each mismatch and gives no cause, so `[1]` fails just like `{}`, with no
  // word about the element that did not fit.
  const std::string mismatch = "data did not match any variant of untagged enum PropertyValue";
  run({
      {three<Holder>, R"({"value":true})", R"(wrote {"value":true})"},
      {three<Holder>, R"({"value":2})", R"(wrote {"value":2.0})"},
      {three<Holder>, R"({"value":"s"})", R"(wrote {"value":"s"})"},
      {three<Holder>, R"({"value":["a","b"]})", R"(wrote {"value":["a","b"]})"},
      {three<Holder>, R"({"value":{}})", mismatch},
      {three<Holder>, R"({"value":null})", mismatch},
      {three<Holder>, R"({"value":[1]})", mismatch},
      {three<Holder>, R"({"value":true,"anchor":null})", R"(wrote {"value":true})"},
      {three<Holder>, R"({"value":true,"anchor":["node","n"]})", R"(wrote {"value":true,"anchor":{"type":"node","node":"n"}})"},
  });
}

// A `state` that cannot be read counts as absent and is then left out on writing, whatever was
// wrong: a missing field, a wrong type or a bad array. In text, the reader still has to get past
// the whole bad value, or a `name` that follows it would be lost.
TEST(RecordRead, LenientValuesThatDoNotReadAreLeftOut) {
  // The last row has two bad values, and the error is about `name`, the one that is not lenient.
  run({
      {three<Kept>, R"({"name":"a","state":{"ours":"o","theirs":"t"}})", R"(wrote {"name":"a","state":{"ours":"o","theirs":"t"}})"},
      {three<Kept>, R"({"name":"a","state":["o","t"]})", R"(wrote {"name":"a","state":{"ours":"o","theirs":"t"}})"},
      {three<Kept>, R"({"name":"a","state":null})", R"(wrote {"name":"a"})"},
      {three<Kept>, R"({"name":"a","state":{"ours":"o"}})", R"(wrote {"name":"a"})"},
      {three<Kept>, R"({"name":"a","state":{"ours":1,"theirs":[{"deep":null}]}})", R"(wrote {"name":"a"})"},
      {three<Kept>, R"({"state":"x","name":"a"})", R"(wrote {"name":"a"})"},
      {three<Kept>, R"(["a",[true]])", R"(wrote {"name":"a"})"},
      // The record around it keeps its own rules.
      {three<Kept>, R"({"state":{"ours":"o","theirs":"t"}})", "missing field `name`"},
      {three<Kept>, R"({"name":2,"state":7})", "invalid type: integer `2`, expected a string"},
  });
}

TEST(RecordRead, TextPositions) {
  // Unlike a Case, the error here is the complete string with its line and column, and just the
  // text source is read.
  struct Position {
    std::string input;
    std::string error;
  };
  // A value's own failure stands where the value ends; a record's failure after its
  // closing bracket when that is next, else where reading stopped.
  const Position cases[] = {
      {R"({"ours":"a"})", "missing field `theirs` at line 1 column 12"},
      {R"({"ours":"a" })", "missing field `theirs` at line 1 column 13"},
      {R"({"ours":"a","ours":"b"})", "duplicate field `ours` at line 1 column 18"},
      {R"({"ours":5})", "invalid type: integer `5`, expected a string at line 1 column 9"},
      {R"({"ours":[1]})", "invalid type: sequence, expected a string at line 1 column 8"},
      {R"({"ours":{"a":1}})", "invalid type: map, expected a string at line 1 column 8"},
      {"[\n  \"a\"\n]", "invalid length 1, expected struct Conflict with 2 elements at line 3 column 1"},
      {R"(["a","b",)", "trailing characters at line 1 column 9"},
      {R"({"ours":"a","theirs":"b"} x)", "trailing characters at line 1 column 27"},
      {R"({"ours":"a","theirs":"b",})", "trailing comma at line 1 column 26"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  // Opening brackets are an exception worth knowing. In `{"ours":5}` the error stands on the 5 at
  // column 9, but in `{"ours":[1]}` it is at column 8, before the bracket, because the type is
  // refused without reading into the list. A repeated key is reported at the end of its second
  // name: column 18 in the third row.
  for (const auto& c : cases) {
    EXPECT_EQ(test::error_of([&] { record::from_text<Conflict>(c.input); }), c.error) << c.input;
  }
  // The inner object ends at column 11; the error is at 12, the closing brace of the record around
  // it.
  EXPECT_EQ(test::error_of([] { record::from_text<Holder>(R"({"value":{}})"); }),
            "data did not match any variant of untagged enum PropertyValue at line 1 column 12");
  EXPECT_EQ(test::error_of([] { record::from_text<Anchor>(R"({"type":"edge","from":"a"})"); }),
            "missing field `to` at line 1 column 26");
  // An unknown tag is reported at the end of its own text, column 14, whereas the missing `to`
  // above is reported at the closing brace.
  EXPECT_EQ(test::error_of([] { record::from_text<Anchor>(R"({"type":"nope"})"); }),
            "unknown variant `nope`, expected `node` or `edge` at line 1 column 14");
  // Column 112 is the closing quote of `"Open"` after the seven base members in front of it, so a
  // change to one of those in `forms_base` moves this number.
  EXPECT_EQ(test::error_of([] { record::from_text<Forms>(forms_with("status", "\"Open\"")); }),
            "unknown variant `Open`, expected one of `open`, `resolved`, `pending` at line 1 column 112");
}

TEST(RecordRead, NestingLimitAppliesToRecordsAndTheirValues) {
  // The record is the first level: 126 more are read, the 128th fails.
  std::string deep = std::string(126, '[') + std::string(126, ']');
  // 126 brackets and the record itself make 127 levels, the deepest nesting that is read.
  EXPECT_EQ(three<Forms>(forms_with("data", deep)).text, forms_written("data", deep));
  // One more bracket makes 128 levels, which is one too many.
  std::string too_deep = std::string(127, '[') + std::string(127, ']');
  // The column is left open because it depends on the length of the base record in front of
  // `data`.
  EXPECT_TRUE(test::error_of([&] { record::from_text<Forms>(forms_with("data", too_deep)); })
                  .starts_with("recursion limit exceeded at line 1 column "));
  // Skipped values count their levels too, and are checked all the same.
  std::string skipped = std::string(126, '[') + std::string(126, ']');
  EXPECT_EQ(three<Conflict>(R"({"x":)" + skipped + R"(,"ours":"a","theirs":"b"})").text, R"(wrote {"ours":"a","theirs":"b"})");
  std::string skipped_too_deep = std::string(5000, '[') + std::string(5000, ']');
  // `{"x":` takes five columns and the 127th bracket opens level 128, so the error is at 5 + 127 =
  // 132. Reading stops there and does not go through all 5000 brackets.
  EXPECT_EQ(test::error_of([&] { record::from_text<Conflict>(R"({"x":)" + skipped_too_deep + "}"); }),
            "recursion limit exceeded at line 1 column 132");
  // The second comma, at column 9, is refused although the value under `x` would be thrown away:
  // skipping still checks the syntax.
  EXPECT_EQ(test::error_of([&] { record::from_text<Conflict>(R"({"x":[1,,2],"ours":"a","theirs":"b"})"); }),
            "expected value at line 1 column 9");
}

// JSON text has no way to write NaN or infinity, so such a number can reach a record just through
// a value built in memory.
TEST(RecordRead, NonFiniteFloatsAreRefused) {
  json::value v = json::parse(forms_with("ratio", "0.5"));
  // Overwrites the parsed 0.5, leaving the rest of the record valid so that `ratio` is the one
  // thing to complain about.
  v.as_object()["ratio"] = std::nan("");
  EXPECT_EQ(test::error_of([&] { record::from_value<Forms>(v); }), "ratio must be a finite number");
  // Negative infinity is refused with the same message as NaN.
  v.as_object()["ratio"] = -HUGE_VAL;
  EXPECT_EQ(test::error_of([&] { record::from_value<Forms>(v); }), "ratio must be a finite number");
  // The check can be called directly as well; its second argument is the name that opens the
  // message.
  EXPECT_EQ(test::error_of([] { record::check_finite(std::nan(""), "scroll"); }), "scroll must be a finite number");
  EXPECT_EQ(test::error_of([] { record::check_finite(1.5, "scroll"); }), "(ok)");
}

// Reads a list of 5000 records from each source and requires the same result from them, so that
// elements are neither lost nor mixed up when the list is long.
TEST(RecordRead, LongListsFromEverySource) {
  std::string text = "[";
  // Builds array-form records, `["a0","b"],["a1","b"]` and so on. The comma goes in front of each
  // element but the first, since a trailing one would be refused. The differing first member makes
  // a swapped or repeated element visible.
  for (int i = 0; i < 5000; ++i) text += (i ? ",[\"a" : "[\"a") + std::to_string(i) + "\",\"b\"]";
  text += "]";
  auto list = record::from_text<std::vector<Conflict>>(text);
  // An ASSERT, because the next line indexes element 4999 and must not run on a shorter list.
  ASSERT_EQ(list.size(), 5000u);
  EXPECT_EQ(list[4999].ours, "a4999");
  EXPECT_EQ(record::from_value<std::vector<Conflict>>(json::parse(text)), list);
  EXPECT_EQ(record::from_content<std::vector<Conflict>>(json::parse_content(text)), list);
}

}  // namespace
}  // namespace zenip::samples
