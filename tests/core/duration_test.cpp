/*
 * Checks parse_duration against a table of texts and expected seconds, then checks the wording of
 * its failures. A bare number counts as minutes, numbers with h, m or s can be joined without
 * spaces, and the total has to fit in 64 bits.
 */
#include <gtest/gtest.h>

#include "core/duration.hpp"

namespace zenip {
namespace {

std::string failure_text(std::string_view trimmed) {
  return "`" + std::string(trimmed) + "` is no duration; write 15m, 90s or 1h";
}

TEST(ParseDuration, Table) {
  struct Case {
    std::string text;
    std::optional<std::uint64_t> seconds;  // absent: no duration
  };
  // `15` is 15 times 60, or 900, and a plus sign is accepted only before a bare number. `0` is
  // valid, yet a zero total written with units is not. Units may repeat: `1m1m` is 120. The sum is
  // limited as well as the products: 18446744073709551600 + 60 exceeds the maximum of
  // 18446744073709551615.
  const Case cases[] = {
      {"15", 900},
      {"+15", 900},
      {"0", 0},
      {"0m", std::nullopt},
      {"0h0m0s", std::nullopt},
      {"90s", 90},
      {"1h30m", 5400},
      {"1m1m", 120},
      {"2h1s", 7201},
      {"1h 30m", std::nullopt},
      {"1h30", std::nullopt},
      {"15M", std::nullopt},
      {"-5", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+5m", std::nullopt},
      {"h", std::nullopt},
      {"1.5h", std::nullopt},
      {"\xD9\xA1m", std::nullopt},  // ARABIC-INDIC DIGIT ONE is no ASCII digit
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"  5  ", 300},
      {"\xE3\x80\x80" "5m\xC2\xA0", 300},  // Unicode white space is trimmed too
      // 64-bit limits: the largest values that fit, then one past them.
      {"307445734561825860", 307445734561825860ull * 60},
      {"307445734561825861", std::nullopt},
      {"18446744073709551615s", 18446744073709551615ull},
      {"18446744073709551616s", std::nullopt},
      {"18446744073709551615", std::nullopt},
      {"5124095576030431h", 5124095576030431ull * 3600},
      {"5124095576030432h", std::nullopt},
      {"18446744073709551615s1s", std::nullopt},
      {"18446744073709551000s10m", 18446744073709551600ull},
      {"18446744073709551600s1m", std::nullopt},
      {"99999999999999999999999999h", std::nullopt},
  };
  for (const auto& c : cases) {
    auto result = parse_duration(c.text);
    // Tests presence, not value, so the row expecting 0 seconds takes the success branch.
    if (c.seconds) {
      ASSERT_TRUE(result.has_value()) << c.text << ": " << result.error();
      EXPECT_EQ(*result, *c.seconds) << c.text;
    } else {
      ASSERT_FALSE(result.has_value()) << c.text << " gave " << *result;
    }
  }
}

TEST(ParseDuration, FailureTextQuotesTheTrimmedText) {
  EXPECT_EQ(parse_duration("1h 30m").error(), failure_text("1h 30m"));
  EXPECT_EQ(parse_duration("  15M\t").error(), failure_text("15M"));
  // White space alone trims to nothing, which leaves an empty pair of backquotes in the message.
  EXPECT_EQ(parse_duration("   ").error(), failure_text(""));
  EXPECT_EQ(parse_duration("18446744073709551616s").error(), failure_text("18446744073709551616s"));
}

}  // namespace
}  // namespace zenip
