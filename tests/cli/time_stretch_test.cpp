/*
 * Pins which texts `parse_time_stretch` reads and how it words its refusals, then the bounds of
 * the integer readers `parse_u32` and `parse_u16`. A lone moment gives a start in seconds and no
 * end, a stretch gives both. A text that cannot be read and a stretch whose end is not after its
 * start are refused in different words, and both quote the text as typed.
 */
#include "cli/time_stretch.hpp"

#include <gtest/gtest.h>

#include "cli/values.hpp"

namespace zenip::cli {
namespace {

std::string moment_refusal(const std::string& value) {
  return "expected seconds or `m:ss`, a stretch as `40-48` or `0:40-0:48`, got `" + value + "`";
}

TEST(ParseTimeStretch, Accepted) {
  struct Case {
    std::string text;
    TimeStretch want;
  };
  // A colon multiplies what stands before it by 60: `1:02:03` is 3600 + 120 + 3 = 3723. The
  // leading part may pass 59 or carry an exponent, so `1e1:05` is 10 * 60 + 5 = 605.
  const Case cases[] = {
      {"42", {42, std::nullopt}},
      {"0", {0, std::nullopt}},
      {"1:05", {65, std::nullopt}},
      {"1:02:03", {3723, std::nullopt}},
      {"1:05.5", {65.5, std::nullopt}},
      {"90:00", {5400, std::nullopt}},
      {"2.5", {2.5, std::nullopt}},
      {"1e1:05", {605, std::nullopt}},
      {" 1 : 05 ", {65, std::nullopt}},
      {"40-48", {40, 48}},
      {"0:40-0:48", {40, 48}},
      {"1:05-1:12", {65, 72}},
      {" 40 - 48 ", {40, 48}},
  };
  for (const Case& c : cases) {
    auto got = parse_time_stretch(c.text);
    ASSERT_TRUE(got.has_value()) << c.text << ": " << got.error();
    EXPECT_EQ(*got, c.want) << c.text;
  }
}

TEST(ParseTimeStretch, RefusedWithTheValueAsTyped) {
  // A fraction may stand in the last part alone: `1.5:05` is refused where `1:05.5` is read.
  // `1e400` is too large for a double.
  for (std::string text : {"", " ", "x", "1:60", "1:2:3:4", "1.5:05", "1::05", ":05", "inf", "nan", "1e400", "40-",
                           "-5", "1e-3", "0:40-x", "1:05.5:00", "40-0:60"}) {
    auto got = parse_time_stretch(text);
    ASSERT_FALSE(got.has_value()) << text;
    EXPECT_EQ(got.error(), moment_refusal(text));
  }
  // Equal ends are refused too: `1:00-60` runs from 60 to 60.
  for (std::string text : {"48-40", "40-40", "1:00-60", " 2-1"}) {
    auto got = parse_time_stretch(text);
    ASSERT_FALSE(got.has_value()) << text;
    EXPECT_EQ(got.error(), "the stretch `" + text + "` ends before it starts");
  }
}

TEST(ParseU32, RangeAndTexts) {
  EXPECT_EQ(parse_u32("0"), 0u);
  EXPECT_EQ(parse_u32("+7"), 7u);
  EXPECT_EQ(parse_u32("4294967295"), 4294967295u);
  EXPECT_EQ(parse_u32("4294967296").error(), "4294967296 is not in 0..=4294967295");
  EXPECT_EQ(parse_u32("-1").error(), "-1 is not in 0..=4294967295");
  EXPECT_EQ(parse_u32("-0"), 0u);
  EXPECT_EQ(parse_u32("").error(), "cannot parse integer from empty string");
  EXPECT_EQ(parse_u32("1x").error(), "invalid digit found in string");
  // Twenty digits do not fit 64 bits, so the wording differs from the range message that
  // 4294967296 gets.
  EXPECT_EQ(parse_u32("99999999999999999999").error(), "number too large to fit in target type");
  // The 16-bit reader shares the same logic and keeps its own bound.
  EXPECT_EQ(parse_u16("65536").error(), "65536 is not in 0..=65535");
  EXPECT_EQ(parse_u16("65535"), 65535u);
}

}  // namespace
}  // namespace zenip::cli
