/*
 * Pins the exact text the JSON writer gives for doubles, integers, strings, arrays and objects,
 * and parses strings and one large array back to see that nothing was lost. The single writers
 * append to a string the test owns, while whole values go through to_compact and to_pretty. Where
 * inputs are generated in loops, the expected side comes from `escaped`, a plain byte-by-byte
 * version of the string escapes. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json.hpp"

namespace zenip::json {
namespace {

// write_double appends, so starting from an empty string leaves just the number's text.
std::string number_text(double d) {
  std::string out;
  write_double(out, d);
  return out;
}

TEST(JsonWrite, Floats) {
  struct Case {
    double number;
    std::string text;
  };
  // The cases sit on both sides of each switch of form: 1e15 is still written in plain digits and
  // 1e16 with an exponent, 0.00001 plain and 0.000001 as 1e-6. Whole numbers keep ".0", so they
  // read back as doubles and not as integers. NaN and the infinities have no JSON form and become
  // null.
  const Case cases[] = {
      {1e16, "1e+16"},
      {1e15, "1000000000000000.0"},
      {0.000001, "1e-6"},
      {0.00001, "0.00001"},
      {3, "3.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {1, "1.0"},
      {0.25, "0.25"},
      {1234.5, "1234.5"},
      {-2.5, "-2.5"},
      {1.5e-7, "1.5e-7"},
      {2.5e300, "2.5e+300"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {0.1 + 0.2, "0.30000000000000004"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.number), c.text) << c.text;
}

TEST(JsonWrite, Integers) {
  // 2^64 - 1 fits neither a signed 64-bit integer nor a double exactly, so the full digits show
  // that the value stayed unsigned all the way.
  EXPECT_EQ(to_compact(value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(to_compact(value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(to_compact(value(-1)), "-1");
}

TEST(JsonWrite, StringEscapes) {
  struct Case {
    std::string text;
    std::string json;
  };
  // The NUL case gives its length, because a bare literal would end at its first zero byte and
  // yield an empty string.
  const Case cases[] = {
      {"tab\there", R"("tab\there")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {std::string("\x01", 1), R"("\u0001")"},
      {std::string("\0", 1), R"("\u0000")"},
      {"\x1f", R"("\u001f")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},
      {"\xC3\xA9", "\"\xC3\xA9\""},  // é unchanged, as its two UTF-8 bytes
      {"\x7f", "\"\x7f\""},          // U+007F unchanged
      {"a/b", R"("a/b")"},
      {"\xE2\x80\xA8", "\"\xE2\x80\xA8\""},
  };
  for (const auto& c : cases) {
    std::string out;
    write_string(out, c.text);
    EXPECT_EQ(out, c.json);
    EXPECT_EQ(parse(out).get_string(), c.text) << c.json;
  }
}

// The escape of one byte as write_string gives it, byte by byte.
std::string escaped(std::string_view text) {
  std::string out = "\"";
  // The bytes must be unsigned: where char is signed, 0xC3 would be negative, count as below 0x20
  // and be escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += "0123456789abcdef"[c >> 4];
          out += "0123456789abcdef"[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

TEST(JsonWrite, EscapesAtEveryPlaceOfLongerStrings) {
  // Strings are scanned a word at a time: each special byte is found wherever it
  // stands, in the first word, a middle one or the overlapping last one.
  for (char special : {'"', '\\', '\n', '\x01', '\x1f', '\0'}) {
    for (std::size_t length = 1; length <= 40; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        text[at] = special;
        // With length 5 and at 1 the text is 'a', special, 'x', 0xC3, 'a'. A lone 0xC3 is not
        // valid UTF-8, so the output is compared with `escaped` and not parsed back.
        if (at + 2 < length) text[at + 2] = '\xC3', text[at + 1] = 'x';  // bytes above ASCII pass unchanged
        std::string out = "[";
        write_string(out, text);
        ASSERT_EQ(out, "[" + escaped(text)) << length << " " << at;
      }
    }
  }
  // Every tab doubles, so 100 bytes become 202 with the quotes: the output outgrows its input.
  EXPECT_EQ(to_compact(value(std::string(100, '\t'))), escaped(std::string(100, '\t')));
}

TEST(JsonWrite, AppendsToWhatTheOutputHolds) {
  value v = parse(R"({"a":[1,2,3],"b":"text"})");
  std::string out = "prefix ";
  write_compact(out, v);
  EXPECT_EQ(out, R"(prefix {"a":[1,2,3],"b":"text"})");
  out = "x";
  write_pretty(out, value(boost::json::array_kind));
  write_double(out, 0.5);
  write_int(out, -7);
  write_uint(out, 8);
  // The writers put nothing between values, so -7 and 8 run together as "-78".
  EXPECT_EQ(out, "x[]0.5-78");
  // Far more than the first room made: the text is the same as piece by piece.
  array many;
  std::string expected = "[";
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 0 to 49 and start over, and the closing quote makes every element need an
    // escape.
    many.emplace_back(std::string(i % 50, 'x') + "\"");
    if (i > 0) expected += ',';
    expected += escaped(std::string(i % 50, 'x') + "\"");
  }
  expected += ']';
  EXPECT_EQ(to_compact(many), expected);
  EXPECT_EQ(parse(to_pretty(many)), value(many));
}

TEST(JsonWrite, CompactLayout) {
  value v = parse(R"({ "a" : [1, 2.0, true, null], "b" : {}, "c" : [], "d" : {"e":"f"} })");
  EXPECT_EQ(to_compact(v), R"({"a":[1,2.0,true,null],"b":{},"c":[],"d":{"e":"f"}})");
}

TEST(JsonWrite, PrettyLayout) {
  value v = parse(R"({"a":[1,{"x":null}],"b":{},"c":[],"d":{"e":"f"},"g":[[]]})");
  // Each level indents by two spaces, and empty arrays and objects stay on one line, also as
  // elements.
  EXPECT_EQ(to_pretty(v),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {\n"
            "      \"x\": null\n"
            "    }\n"
            "  ],\n"
            "  \"b\": {},\n"
            "  \"c\": [],\n"
            "  \"d\": {\n"
            "    \"e\": \"f\"\n"
            "  },\n"
            "  \"g\": [\n"
            "    []\n"
            "  ]\n"
            "}");
  EXPECT_EQ(to_pretty(value(3.0)), "3.0");
  EXPECT_EQ(to_pretty(value(boost::json::object_kind)), "{}");
}

TEST(JsonWrite, InMemoryObjectOrder) {
  // A new key goes to the end; setting a held key keeps its place.
  object o;
  o["b"] = 1;
  o["a"] = 2;
  o["url"] = "x";
  o["b"] = 3;
  EXPECT_EQ(to_compact(o), R"({"b":3,"a":2,"url":"x"})");
}

}  // namespace
}  // namespace zenip::json
