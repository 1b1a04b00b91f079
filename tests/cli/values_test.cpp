// The value readers: line ranges, regions, numbers and the enumerations.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/values.hpp"

namespace zenip::cli {
namespace {

// Start of each line-range refusal; the test appends the input and a closing backtick.
const std::string line_message = "expected a line like `55` or a range like `55-56`, got `";

TEST(LineRange, ReadsALineOrARange) {
  const std::vector<std::pair<std::string, LineRange>> good{
      {"55", {55, 55}},   {"55-56", {55, 56}},   {"55 - 56", {55, 56}},
      {"+55", {55, 55}},  {"007-010", {7, 10}},  {"4294967295", {4294967295u, 4294967295u}},
      {"\u00a012\u3000", {12, 12}},
  };
  for (const auto& [text, range] : good) {
    auto parsed = parse_line_range(text);
    // ASSERT leaves the test here, so `*parsed` is not read from a failed result.
    ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error();
    EXPECT_EQ(*parsed, range) << text;
  }
}

TEST(LineRange, RefusesWithTheValueAsTyped) {
  // Lines count from 1, so 0 is refused on its own and as a start. A range may not run backwards,
  // 4294967296 is one past the 32-bit limit, and an en dash does not stand in for the hyphen.
  for (std::string text : {"0", "0-3", "56-55", "55-", "-55", "55--56", "55-56-57", "5a", "", "4294967296",
                           "55\u201356", " 0 ", "++5", "1.5"}) {
    auto parsed = parse_line_range(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    // The message quotes the untrimmed input: ` 0 ` keeps both its spaces.
    EXPECT_EQ(parsed.error(), line_message + text + "`");
  }
}

TEST(Region, ReadsAPointOrAFrame) {
  // Two numbers make a point and leave width and height unset; four make a frame. In the last case
  // x + w is 0.1 + 0.9000000005 = 1.0000000005, so a tiny overshoot past the edge is tolerated.
  const std::vector<std::pair<std::string, Region>> good{
      {"0.25,0.5", {0.25, 0.5, std::nullopt, std::nullopt}},
      {"0,0", {0, 0, std::nullopt, std::nullopt}},
      {"1,1", {1, 1, std::nullopt, std::nullopt}},
      {".5 , 1e-1", {0.5, 0.1, std::nullopt, std::nullopt}},
      {"0.5,0.5,0.5,0.5", {0.5, 0.5, 0.5, 0.5}},
      {"0.1,0.2,0.9000000005,0.3", {0.1, 0.2, 0.9000000005, 0.3}},
  };
  for (const auto& [text, region] : good) {
    auto parsed = parse_region(text);
    ASSERT_TRUE(parsed.has_value()) << text << ": " << parsed.error();
    EXPECT_EQ(*parsed, region) << text;
  }
}

TEST(Region, RefusesWithTheMessageOfTheFirstProblem) {
  // Three refusals in order of precedence: a part that is not a number, then a wrong count of
  // parts, then a value outside the picture. `x,0.1,0.2` has both of the first two problems and
  // gets the message about numbers.
  const std::string numbers = "expected `x,y` or `x,y,w,h` with numbers, got `";
  const std::string count = "expected `x,y` or `x,y,w,h`, got `";
  const std::string outside_tail = "` reaches outside the picture: every number is a share from 0 to 1";
  // A trailing comma leaves an empty last part, which is not a number. A frame is refused when it
  // passes the edge (0.5 + 0.6 = 1.1) or has zero width, though 0 is fine as a coordinate. `nan`
  // and `inf` do read as numbers and fall to the range check; NaN compares false with everything,
  // so a check for below 0 or above 1 alone would let it pass.
  const std::vector<std::pair<std::string, std::string>> bad{
      {"0.1,0.2,0.3", count + "0.1,0.2,0.3`"},
      {"0.1,0.2,0.3,0.4,0.5", count + "0.1,0.2,0.3,0.4,0.5`"},
      {"0.1,0.2,", numbers + "0.1,0.2,`"},
      {"a,b,", numbers + "a,b,`"},
      {"", numbers + "`"},
      {"x,0.1,0.2", numbers + "x,0.1,0.2`"},
      {"0.5,0.5,0.6,0.1", "`0.5,0.5,0.6,0.1" + outside_tail},
      {"0.1,0.1,0,0.2", "`0.1,0.1,0,0.2" + outside_tail},
      {"-0.1,0.5", "`-0.1,0.5" + outside_tail},
      {"1.5,0", "`1.5,0" + outside_tail},
      {"nan,0.5", "`nan,0.5" + outside_tail},
      {"inf,0", "`inf,0" + outside_tail},
      {"0.5,0.5,-0.1,0.1", "`0.5,0.5,-0.1,0.1" + outside_tail},
  };
  for (const auto& [text, message] : bad) {
    auto parsed = parse_region(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), message) << text;
  }
}

TEST(Numbers, ReadUnsignedDecimalsAsTheParserDoes) {
  EXPECT_EQ(parse_u64("+5"), 5u);
  EXPECT_EQ(parse_u64("007"), 7u);
  // The largest 64-bit value is read; one more, on the next line, is refused as too large.
  EXPECT_EQ(parse_u64("18446744073709551615"), 18446744073709551615u);
  EXPECT_EQ(parse_u64("18446744073709551616").error(), "number too large to fit in target type");
  EXPECT_EQ(parse_u64("-1").error(), "invalid digit found in string");
  EXPECT_EQ(parse_u64("+").error(), "invalid digit found in string");
  EXPECT_EQ(parse_u64("").error(), "cannot parse integer from empty string");
  EXPECT_EQ(parse_u16("65535"), 65535);
  // The 16-bit reader accepts a minus sign and judges the range afterwards, so `-0` is 0 and
  // `-007` is reported as -7. A value too long even to read, like the twenty digits below, gets
  // the size message instead of the range one.
  EXPECT_EQ(parse_u16("-0"), 0);
  EXPECT_EQ(parse_u16("65536").error(), "65536 is not in 0..=65535");
  EXPECT_EQ(parse_u16("-007").error(), "-7 is not in 0..=65535");
  EXPECT_EQ(parse_u16("99999999999999999999").error(), "number too large to fit in target type");
}

TEST(Numbers, ReadFloatsWithTheirSpecialWords) {
  EXPECT_EQ(parse_f64("1.5"), 1.5);
  EXPECT_EQ(parse_f64("2e0"), 2.0);
  EXPECT_EQ(parse_f64("-.5"), -0.5);
  EXPECT_EQ(parse_f64("1."), 1.0);
  EXPECT_TRUE(std::isinf(*parse_f64("-Infinity")));
  EXPECT_TRUE(std::isnan(*parse_f64("NaN")));
  // 1e400 is beyond the largest double, about 1.8e308, and becomes infinity instead of an error.
  EXPECT_TRUE(std::isinf(*parse_f64("1e400")));
  // Nothing is trimmed here, unlike in line ranges. A point needs a digit on at least one side,
  // and an exponent needs digits before and after the `e`.
  for (const char* bad : {"two", ".", "1e", " 1", "1 ", "0x10", "1,5", "e5"}) {
    EXPECT_EQ(parse_f64(bad).error(), "invalid float literal") << bad;
  }
  EXPECT_EQ(parse_f64("").error(), "cannot parse float from empty string");
}

TEST(Enumerations, MatchExactWordsInTheirOrder) {
  // Only the whole word in its exact case matches; another case, a prefix or an empty string gives
  // no value.
  EXPECT_EQ(enum_from_name<Theme>("light"), Theme::Light);
  EXPECT_EQ(enum_from_name<Theme>("Light"), std::nullopt);
  EXPECT_EQ(enum_from_name<Theme>("li"), std::nullopt);
  EXPECT_EQ(enum_from_name<Theme>(""), std::nullopt);
  EXPECT_EQ(enum_from_name<HookEvent>("permission-request"), HookEvent::PermissionRequest);
  EXPECT_EQ(enum_name(Shell::Powershell), "powershell");
  EXPECT_EQ(enum_name(Author::Agent), "agent");
  EXPECT_EQ(enum_from_name<Side>("new"), Side::New);
  EXPECT_EQ(enum_from_name<IntegrationAgent>("codex"), std::nullopt);
  std::vector<std::string> hooks;
  // Compared as a list, so adding, renaming or reordering an event fails the test.
  for (const EnumValue& v : values_of<HookEvent>()) hooks.emplace_back(v.name);
  EXPECT_EQ(hooks, (std::vector<std::string>{"subagent-start", "subagent-stop", "context", "permission-request",
                                             "permission-ask", "ask-question", "stop", "file-written", "tool-used"}));
  // Help text is optional per value: index 0 is `subagent-start`, index 2 is `context`.
  EXPECT_TRUE(values_of<HookEvent>()[0].help.empty());
  EXPECT_FALSE(values_of<HookEvent>()[2].help.empty());
}

}  // namespace
}  // namespace zenip::cli
