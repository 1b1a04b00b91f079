/*
 * Exercises the JSON reader through its two entry points, parse, which builds a value, and
 * parse_content, which keeps members as written. Refused text is turned into its error message by
 * one helper, so that tests compare wording, line and column as plain strings. Accepted text is
 * checked by reading numbers and strings back, or by writing the value out with to_compact.
 * Expected doubles mostly come from strtod, which serves as the independent reference. Apart from
 * the conformance cases, which are read from a folder on disk, the tests build their own input and
 * share no state.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"

namespace zenip::json {
namespace {

// Gives the message of the Error that parse throws, or "(accepted)" when it throws none, so one
// comparison covers both outcomes. An exception of another type passes through and fails the
// calling test.
std::string parse_error(std::string_view text) {
  try {
    parse(text);
  } catch (const Error& error) {
    return error.message();
  }
  return "(accepted)";
}

TEST(JsonConformance, PublicSuite) {
  const std::filesystem::path folder = std::filesystem::path(ZENIP_TESTDATA_DIR) / "json-parsing";
  // Has to stop the test here: directory_iterator throws on a folder that does not exist, and this
  // message would be lost.
  ASSERT_TRUE(std::filesystem::is_directory(folder))
      << "the JSON conformance cases are missing: " << folder << " (tests/conformance/json-parsing of the repository)";
  int accepted = 0, refused = 0, either = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json") continue;
    std::string text = fs::read_file(entry.path());
    bool ok = true;
    std::string message;
    try {
      // Both readers share one try, so a y_ case passes only if both take the text. When parse
      // refuses, parse_content is not run and the message is the one from parse.
      parse(text);
      parse_content(text);
    } catch (const Error& error) {
      ok = false;
      message = error.message();
    }
    // The prefix of the file name holds the verdict: y_ must be accepted, n_ must be refused, and
    // other names leave the choice to the reader.
    if (name.starts_with("y_")) {
      EXPECT_TRUE(ok) << name << ": " << message;
      ++accepted;
    } else if (name.starts_with("n_")) {
      EXPECT_FALSE(ok) << name << " was accepted";
      // A refusal must also say where it happened, so an Error without a position fails the case.
      EXPECT_NE(message.find(" at line "), std::string::npos) << name << ": " << message;
      ++refused;
    } else {
      ++either;  // reaching here without a crash or hang is the requirement
    }
  }
  // Exact counts make an incomplete folder fail even when each file present behaves. They change
  // together with the set of cases.
  EXPECT_EQ(accepted, 95);
  EXPECT_EQ(refused, 188);
  EXPECT_EQ(either, 35);
}

TEST(JsonRead, MalformedTextMessagesAndPositions) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Columns count bytes from 1, and most errors name the offending byte: in {"a" 1} the 1 is byte
  // 6. At the end of input the column is the number of bytes read on that line, hence 0 for empty
  // text and after a newline. Some errors appear later than their cause: bad UTF-8 is reported at
  // the closing quote, and a wrong second surrogate at the last digit of its escape.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"[x]", "expected value at line 1 column 2"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[1e99999999999]", "number out of range at line 1 column 13"},
      {"\"\\uDD1E\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD834\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\uD834x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD834\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"[\n  1,\n  x]", "expected value at line 3 column 3"},
      {"[1,\n", "EOF while parsing a value at line 2 column 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.message) << c.text;
}

TEST(JsonRead, IndentsOfEveryWidth) {
  // Line indents are skipped a word at a time; positions after them stay exact.
  for (std::size_t spaces = 0; spaces <= 20; ++spaces) {
    std::string indent(spaces, ' ');
    EXPECT_EQ(to_compact(parse("{\n" + indent + "\"a\": [\n" + indent + "1\n" + indent + "]\n}")), R"({"a":[1]})");
    EXPECT_EQ(parse_error("[\n" + indent + "x]"), "expected value at line 2 column " + std::to_string(spaces + 1));
    EXPECT_EQ(parse_error("[1,\n" + indent), "EOF while parsing a value at line 2 column " + std::to_string(spaces));
    // The tab follows the spaces and the bracket follows the tab: with 3 spaces the bracket is at
    // column 5.
    EXPECT_EQ(parse_error("[1,\n" + indent + "\t]"), "trailing comma at line 2 column " + std::to_string(spaces + 2));
  }
}

TEST(JsonRead, NestingLimit) {
  // The opening brackets alone set the depth, and the 128th of them is refused where it stands,
  // before any closing bracket is read.
  auto arrays = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(parse_error(arrays(127)), "(accepted)");
  EXPECT_EQ(parse_error(arrays(128)), "recursion limit exceeded at line 1 column 128");

  // Wraps the number 1 in the given count of objects. The number adds no level, so 127 objects
  // still pass.
  auto objects = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    text += "1";
    text.append(depth, '}');
    return text;
  };
  EXPECT_EQ(parse_error(objects(127)), "(accepted)");
  // The 128th opening brace stands at byte 127 * 5 + 1.
  EXPECT_EQ(parse_error(objects(128)), "recursion limit exceeded at line 1 column 636");
  // Deep text never overflows the stack: it stops at the limit.
  EXPECT_EQ(parse_error(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonRead, RandomNumbersReadAsTheStandardConversions) {
  // Seeded random numbers of every shape: integers read exactly while they fit 64
  // bits, everything else as strtod converts it; beyond the largest double, refused.
  std::mt19937 random(20261217);
  // With lead set, the first digit is 1 to 9, because JSON refuses a leading zero such as 01. A
  // single digit is made without it, so that 0 occurs too.
  auto digits = [&](std::size_t count, bool lead) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
      out += static_cast<char>('0' + (lead && i == 0 ? 1 + random() % 9 : random() % 10));
    }
    return out;
  };
  for (int round = 0; round < 20000; ++round) {
    const bool negative = random() % 2 == 0;
    // Up to 24 digits, to go past the 20 digits of the largest 64-bit integer.
    const std::size_t whole = 1 + random() % 24;
    std::string text = std::string(negative ? "-" : "") + (whole == 1 ? digits(1, false) : digits(whole, true));
    const bool fraction = random() % 2 == 0;
    const bool exponent = random() % 3 == 0;
    if (fraction) text += "." + digits(1 + random() % 20, false);
    // Exponents reach 329 either way, far enough to pass the largest double and to underflow to
    // zero.
    if (exponent) text += (random() % 2 ? "e" : "E-") + std::to_string(random() % 330);
    SCOPED_TRACE(text);
    if (!fraction && !exponent) {
      std::uint64_t magnitude = 0;
      // The sign is skipped because from_chars takes no minus for an unsigned type.
      const char* first = text.data() + (negative ? 1 : 0);
      auto [end, ec] = std::from_chars(first, text.data() + text.size(), magnitude);
      constexpr std::uint64_t min_magnitude = std::uint64_t{1} << 63;
      if (ec == std::errc() && !negative) {
        ASSERT_EQ(parse(text).get_uint64(), magnitude);
        continue;
      }
      if (ec == std::errc() && magnitude <= min_magnitude) {
        // Negates in unsigned arithmetic, which wraps. A magnitude of 2^63 stays 2^63 and converts
        // to the smallest int64, where negating a signed value would overflow.
        ASSERT_EQ(parse(text).get_int64(), static_cast<std::int64_t>(0 - magnitude));
        continue;
      }
    }
    // Integers too large for 64 bits also arrive here and are expected as doubles.
    const double expected = std::strtod(text.c_str(), nullptr);
    if (std::isinf(expected)) {
      ASSERT_TRUE(parse_error(text).starts_with("number out of range")) << parse_error(text);
      continue;
    }
    const value got = parse(text);
    ASSERT_TRUE(got.is_double());
    ASSERT_EQ(got.get_double(), expected);
    // Needed beside the comparison above, since -0.0 equals 0.0.
    ASSERT_EQ(std::signbit(got.get_double()), std::signbit(expected));
  }
}

TEST(JsonRead, NumbersKeepTheirKind) {
  value v = parse("[18446744073709551615, -9223372036854775808, 0, -0, 5, 2.0, 1e2, "
                  "18446744073709551616, -9223372036854775809, 1e-400, -1e-400]");
  const auto& a = v.get_array();
  EXPECT_EQ(a[0].get_uint64(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(a[1].get_int64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(a[2].get_uint64(), 0u);
  // A minus sign makes even zero a signed integer, while the plain 0 before it is unsigned.
  EXPECT_EQ(a[3].get_int64(), 0);
  EXPECT_EQ(a[4].get_uint64(), 5u);
  EXPECT_EQ(a[5].get_double(), 2.0);
  EXPECT_EQ(a[6].get_double(), 100.0);
  EXPECT_EQ(a[7].get_double(), 18446744073709551616.0);
  // The nearest double to this literal is -2^63, the same number as a[1] but held as a double.
  EXPECT_EQ(a[8].get_double(), -9223372036854775809.0);
  EXPECT_EQ(a[9].get_double(), 0.0);
  EXPECT_TRUE(std::signbit(a[10].get_double()));
}

TEST(JsonRead, FloatsAreCorrectlyRounded) {
  // Long mantissas and values near the halfway point between two doubles.
  const char* texts[] = {"0.1", "2.2250738585072011e-308", "9007199254740993.0",
                         "1.00000000000000011102230246251565404236316680908203125",
                         "4.9406564584124654e-324"};
  for (const char* text : texts) {
    double expected = std::strtod(text, nullptr);
    EXPECT_EQ(parse(text).get_double(), expected) << text;
  }
  // Short decimals, with and without exponents, at the edges of 2^53 and of the
  // powers of ten a double holds exactly.
  for (std::string mantissa : {"0.125", "1.7976931348623157", "9007199254740992", "9007199254740993",
                               "900719925474099.3", "123456789.987654321", "0.000001", "5", "-3.25", "-0.0"}) {
    // 10^22 is the largest power of ten a double holds exactly, so e22 and e23 fall on either side
    // of that edge, as do their negatives.
    for (std::string exponent : {"", "e0", "e22", "e23", "e-22", "e-23", "E+5", "e-300", "e290"}) {
      std::string text = mantissa + exponent;
      // Without a point or exponent the text would be read as an integer, so 5 becomes 5.0 here.
      if (text.find_first_of(".eE") == std::string::npos) text += ".0";
      const double expected = std::strtod(text.c_str(), nullptr);
      const double got = parse(text).get_double();
      EXPECT_EQ(got, expected) << text;
      EXPECT_EQ(std::signbit(got), std::signbit(expected)) << text;
    }
  }
  // The largest double written out in full, 309 digits.
  std::string longest = "17976931348623157" + std::string(292, '0') + ".0";
  EXPECT_EQ(parse(longest).get_double(), std::numeric_limits<double>::max());
}

TEST(JsonRead, RoundTripsExtremes) {
  const char* texts[] = {"18446744073709551615", "-9223372036854775808", "1.7976931348623157e+308",
                         "5e-324",   "0.1",  "-0.0", "1e+16", "123456789012345.67", "[1.5,-2,\"\\u0001\"]"};
  // The texts are already in the writer's form, such as 1e+16 with its plus sign, so they must
  // come back byte for byte.
  for (const char* text : texts) EXPECT_EQ(to_compact(parse(text)), text);
}

TEST(JsonRead, StringsAndEscapes) {
  EXPECT_EQ(parse(R"("a\"\\\/\b\f\n\r\t")").get_string(), "a\"\\/\b\f\n\r\t");
  // The two surrogates join into one code point, U+1D11E, which takes four bytes in UTF-8.
  EXPECT_EQ(parse(R"("\u00e9\uD834\uDD1E")").get_string(), "\xC3\xA9\xF0\x9D\x84\x9E");
  EXPECT_EQ(parse("\"\xC3\xA9\"").get_string(), "\xC3\xA9");
  // The length is given because a zero byte would otherwise end the literal and leave an empty
  // view.
  EXPECT_EQ(parse(R"("\u0000")").get_string(), std::string_view("\0", 1));
  // A key unescaped into scratch space survives the value read after it.
  value v = parse(R"({"k\u0065y":"v\u0061lue","x":"\u0041"})");
  EXPECT_EQ(v.at("key").get_string(), "value");
  EXPECT_EQ(v.at("x").get_string(), "A");
}

TEST(JsonRead, LongerStringsFoundWordByWord) {
  // Special bytes and bytes above ASCII at every place of strings read a word at a time.
  for (std::size_t length = 1; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string plain(length, 'a');
      std::string text = plain;
      text.replace(at, 1, "\\n");
      std::string expected = plain;
      expected[at] = '\n';
      ASSERT_EQ(parse("[\"" + text + "\",1]").get_array()[0].get_string(), expected) << length << " " << at;

      std::string control = plain;
      control[at] = '\x01';
      // The opening quote is column 1, so the byte at index 0 is column 2.
      ASSERT_EQ(parse_error("\"" + control + "\""),
                "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                    std::to_string(at + 2));

      // Text after the string lets the reader scan whole blocks past its end.
      for (std::string after : {"", "                    "}) {
        std::string accented = plain;
        accented.replace(at, 1, "\xC3\xA9");
        ASSERT_EQ(parse("\"" + accented + "\"" + after).get_string(), accented);
        std::string broken = plain;
        broken[at] = '\xC3';
        // The lead byte lacks its continuation wherever it stands, yet the column is that of the
        // closing quote: 5 for a length of 3.
        ASSERT_EQ(parse_error("\"" + broken + "\"" + after),
                  "invalid unicode code point at line 1 column " + std::to_string(length + 2));
        // Bytes above ASCII in the next string must not affect how this one is read.
        ASSERT_EQ(parse("[\"" + plain + "\"" + after + ",\"\xC3\xA9\"]").get_array()[0].get_string(), plain);
      }
      ASSERT_EQ(parse_error("\"" + plain), "EOF while parsing a string at line 1 column " + std::to_string(length + 1));
    }
  }
}

TEST(JsonRead, RepeatedKeyLastValueAtFirstPlace) {
  value v = parse(R"({"a":1,"b":2,"a":3})");
  EXPECT_EQ(to_compact(v), R"({"a":3,"b":2})");
  Content c = parse_content(R"({"a":1,"b":2,"a":3})");
  // Content keeps each repeated member, with keys and items at matching places. The size must be
  // right before items[2] is read.
  ASSERT_EQ(c.keys, (std::vector<std::string>{"a", "b", "a"}));
  EXPECT_EQ(c.items[2].u64, 3u);
  EXPECT_EQ(to_compact(to_value(c)), R"({"a":3,"b":2})");
  // Nested and repeated more than once, in objects of every size.
  EXPECT_EQ(to_compact(parse(R"({"x":{"a":1,"a":{"b":[1,{"c":2,"c":3}]},"d":4,"a":5},"y":[]})")),
            R"({"x":{"a":5,"d":4},"y":[]})");
  std::string wide = "{";
  // Writes 100 members under 40 keys. k0 gets 0, 40 and 80, so 80 stays; k39 gets 39 and 79.
  for (int i = 0; i < 100; ++i) wide += "\"k" + std::to_string(i % 40) + "\":" + std::to_string(i) + ",";
  // Turns the last comma into the closing brace.
  wide.back() = '}';
  value w = parse(wide);
  ASSERT_EQ(w.get_object().size(), 40u);
  EXPECT_EQ(w.get_object().begin()->key(), "k0");
  EXPECT_EQ(w.at("k0").get_uint64(), 80u);
  EXPECT_EQ(w.at("k39").get_uint64(), 79u);
}

TEST(JsonRead, ContentKeepsNumberKinds) {
  Content c = parse_content("[1,-1,1.0,true,null,\"s\",{}]");
  using K = Content::Kind;
  std::vector<K> kinds;
  for (const auto& item : c.items) kinds.push_back(item.kind);
  EXPECT_EQ(kinds, (std::vector<K>{K::u64, K::i64, K::f64, K::boolean, K::null, K::string, K::object}));
  // The kinds survive the way through value and back. Equality holds as no key repeats here;
  // to_value would merge repeated ones.
  EXPECT_EQ(to_content(to_value(c)), c);
}

}  // namespace
}  // namespace zenip::json
