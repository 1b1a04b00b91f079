#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json.hpp"

namespace zenip::json {
namespace {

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
  EXPECT_EQ(to_compact(value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
  EXPECT_EQ(to_compact(value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
  EXPECT_EQ(to_compact(value(-1)), "-1");
}

TEST(JsonWrite, StringEscapes) {
  struct Case {
    std::string text;
    std::string json;
  };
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

TEST(JsonWrite, CompactLayout) {
  value v = parse(R"({ "a" : [1, 2.0, true, null], "b" : {}, "c" : [], "d" : {"e":"f"} })");
  EXPECT_EQ(to_compact(v), R"({"a":[1,2.0,true,null],"b":{},"c":[],"d":{"e":"f"}})");
}

TEST(JsonWrite, PrettyLayout) {
  value v = parse(R"({"a":[1,{"x":null}],"b":{},"c":[],"d":{"e":"f"},"g":[[]]})");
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
