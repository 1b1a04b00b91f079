/*
 * Feeds a table of texts to parse_setting_number and expects either the exact signed 64-bit number
 * or an empty optional.
 */
#include "core/env_setting.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace zenip {
namespace {

TEST(SettingNumber, TakesASignAndDigitsWithinSixtyFourBitsAndNothingElse) {
  // The table holds both ends of the range as text and the number one past each:
  // 9223372036854775807 is taken, 9223372036854775808 gives nothing instead of being wrapped or
  // clamped.
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto highest = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::string_view text;
    std::optional<std::int64_t> number;
  } cases[] = {
      {"250", 250},
      {"+250", 250},
      {"-7", -7},
      {"0", 0},
      {"-9223372036854775808", lowest},
      {"9223372036854775807", highest},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"++5", std::nullopt},
      {"+-5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1.5", std::nullopt},
      {"5s", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_setting_number(c.text), c.number) << c.text;
}

}  // namespace
}  // namespace zenip
