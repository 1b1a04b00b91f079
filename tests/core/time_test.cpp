/*
 * Checks the RFC 3339 writer and reader with fixed tables and with sweeps over wide ranges.
 * Instants in the tables come mostly from utc, which rests on days_from_civil, so a slip in that
 * function shows up in many rows at once; the day sweep tests it apart from any text. The reader's
 * results are mostly compared after to_rfc3339 has written them back, so the writer's own table is
 * the ground the reading tests stand on.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/time.hpp"

namespace zenip::time {
namespace {

// Adds the time of day to the day's start: 09:05:01 adds 9 * 3600 + 5 * 60 + 1 = 32701 seconds.
// Nothing is checked or carried over, so nanos may pass one second, which the leap second row
// needs.
Timestamp utc(std::int64_t year, unsigned month, unsigned day, int h, int m, int s, std::uint32_t nanos = 0) {
  return {days_from_civil(year, month, day) * 86400 + h * 3600 + m * 60 + s, nanos};
}

TEST(Timestamp, Writing) {
  struct Case {
    Timestamp t;
    std::string text;
  };
  // The fraction takes the shortest of three, six or nine digits that loses nothing: 250'000'000
  // gives .250, 250'300'000 gives .250300 and 7 gives .000000007, while zero leaves the point out
  // too. Years outside 0 to 9999 carry a sign. Nanos of 1'500'000'000 on second 59 are written as
  // second 60 and a half.
  const Case cases[] = {
      {utc(2025, 1, 1, 0, 0, 0), "2025-01-01T00:00:00Z"},
      {utc(2025, 1, 1, 9, 5, 1, 250'000'000), "2025-01-01T09:05:01.250Z"},
      {utc(2025, 1, 1, 9, 5, 1, 250'300'000), "2025-01-01T09:05:01.250300Z"},
      {utc(2025, 1, 1, 9, 5, 1, 7), "2025-01-01T09:05:01.000000007Z"},
      {utc(2025, 1, 1, 9, 5, 1, 1'000), "2025-01-01T09:05:01.000001Z"},
      {utc(2025, 1, 1, 9, 5, 1, 123'456'789), "2025-01-01T09:05:01.123456789Z"},
      {{0, 0}, "1970-01-01T00:00:00Z"},
      {{-1, 0}, "1969-12-31T23:59:59Z"},
      {utc(2024, 2, 29, 23, 59, 59), "2024-02-29T23:59:59Z"},
      {utc(10000, 1, 1, 0, 0, 0), "+10000-01-01T00:00:00Z"},
      {utc(-1, 12, 31, 0, 0, 0), "-0001-12-31T00:00:00Z"},
      {utc(0, 1, 1, 0, 0, 0), "0000-01-01T00:00:00Z"},
      {utc(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59Z"},
      {utc(2016, 12, 31, 23, 59, 59, 1'500'000'000), "2016-12-31T23:59:60.500Z"},  // a leap second
  };
  for (const auto& c : cases) EXPECT_EQ(to_rfc3339(c.t), c.text);
}

TEST(Timestamp, TheLongestTextFitsItsRoom) {
  // The greatest second count gives the widest year, and nanos that don't end in three zeros force
  // all nine digits.
  const std::string longest = to_rfc3339({std::numeric_limits<std::int64_t>::max(), 123'456'789});
  // Strictly less, so at least one character of the room stays free.
  EXPECT_LT(longest.size(), rfc3339_room) << longest;
}

TEST(Timestamp, WhatIsWrittenReadsBackTheSame) {
  // The step is 1000 days less three seconds, so the date jumps while the time of day slides back
  // by three seconds a round. The range runs from 1874 to 2255, with instants on both sides of
  // 1970.
  for (std::int64_t seconds = -3'000'000'000; seconds <= 9'000'000'000; seconds += 86'399'997) {
    // One value for each width the writer uses: no fraction, three, six and nine digits.
    for (std::uint32_t nanos : {0u, 250'000'000u, 123'456'000u, 7u}) {
      const Timestamp t{seconds, nanos};
      auto back = parse_rfc3339(to_rfc3339(t));
      // Stops here on failure, since reading the value of a result that holds an error is
      // undefined.
      ASSERT_TRUE(back) << to_rfc3339(t);
      EXPECT_EQ(*back, t) << to_rfc3339(t);
    }
  }
}

// The latest instant read back is the last one: a second later is written but not read.
TEST(Timestamp, TheLatestReadableIsTheLastReadBack) {
  const Timestamp latest = latest_readable();
  EXPECT_EQ(to_rfc3339(latest), "+262143-12-31T23:59:59.999999999Z");
  EXPECT_EQ(parse_rfc3339(to_rfc3339(latest)), latest);
  // With nanos 0 this is one nanosecond after the latest instant, the smallest step past the
  // limit.
  EXPECT_EQ(parse_rfc3339(to_rfc3339({latest.seconds + 1, 0})), std::unexpected(std::string_view("input is out of range")));
}

TEST(Timestamp, CivilDaysRoundTrip) {
  // Covers about 2190 years on both sides of 1970, so years before 0 as well. The odd step lands
  // on changing days of the month.
  for (std::int64_t days = -800000; days <= 800000; days += 997) {
    CivilDate d = civil_from_days(days);
    EXPECT_EQ(days_from_civil(d.year, d.month, d.day), days);
  }
}

TEST(Timestamp, LenientReading) {
  struct Case {
    std::string text;
    std::string result;  // written back, or the error
  };
  // An offset is subtracted to reach UTC, so 00:30 at +01:00 falls on the evening before, here
  // even in the year before. Digits after the ninth are cut, not rounded, and a two-digit year is
  // taken as it stands. Second 60 is read but 61 is not. A well-formed text with an impossible
  // value, such as February 29 in 2025, is out of range, not invalid.
  const Case cases[] = {
      {"2025-01-01T10:00:00Z", "2025-01-01T10:00:00Z"},
      {"2025-01-01 10:00:00+02:00", "2025-01-01T08:00:00Z"},
      {"2026-03-01 09:30:00+02:00", "2026-03-01T07:30:00Z"},
      {"2025-01-01T10:00:00UTC", "2025-01-01T10:00:00Z"},
      {"2025-01-01T10:00:00utc", "2025-01-01T10:00:00Z"},
      {"2025-01-01t10:00:00z", "2025-01-01T10:00:00Z"},
      {"2025-01-01T10:00:00-0530", "2025-01-01T15:30:00Z"},
      {"2025-01-01T00:30:00+01:00", "2024-12-31T23:30:00Z"},
      {"2025-1-2T3:4:5Z", "2025-01-02T03:04:05Z"},
      {"25-01-01T00:00:00Z", "0025-01-01T00:00:00Z"},
      {"+10000-01-01T00:00:00Z", "+10000-01-01T00:00:00Z"},
      {"-0001-12-31T00:00:00Z", "-0001-12-31T00:00:00Z"},
      {" 2025-01-01T 10:00:00 Z ", "2025-01-01T10:00:00Z"},
      {"2025-01-01T10:00:00.5Z", "2025-01-01T10:00:00.500Z"},
      {"2025-01-01T10:00:00.1234567891Z", "2025-01-01T10:00:00.123456789Z"},
      {"2025-01-01T10:00:00.000001Z", "2025-01-01T10:00:00.000001Z"},
      {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60Z"},
      {"2025-13-01T00:00:00Z", "input is out of range"},
      {"2025-02-29T00:00:00Z", "input is out of range"},
      {"2025-01-01T24:00:00Z", "input is out of range"},
      {"2025-01-01T10:60:00Z", "input is out of range"},
      {"2025-01-01T10:00:61Z", "input is out of range"},
      {"2025-01-01T10:00:00+24:00", "input is out of range"},
      {"2025-01-01T10:00:00+01:60", "input is out of range"},
      {"2025-01-01T10:00:00Z x", "trailing input"},
      {"2025-01-01T10:00:00ZZ", "trailing input"},
      {"2025-01-01", "premature end of input"},
      {"2025-01-01T", "premature end of input"},
      {"2025-01-01T10:00", "premature end of input"},
      {"2025-01-01T10:00:00", "premature end of input"},
      {"2025-01-01T10:00:00+02", "premature end of input"},
      {"2025-01-01X10:00:00Z", "input contains invalid characters"},
      {"2025/01/01T10:00:00Z", "input contains invalid characters"},
      {"2025-01-01T10:00:00.Z", "input contains invalid characters"},
      {"2025-01-01T10:00:0aZ", "input contains invalid characters"},
      {"2025-01-01T10:0a:00.5Z", "input contains invalid characters"},
      {"2025-01-01T10:00:00UT", "input contains invalid characters"},
      {"2025-01-01T10:00:00+x2:00", "input contains invalid characters"},
      {"today", "input contains invalid characters"},
      {"", "premature end of input"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_rfc3339(c.text);
    // One column serves both outcomes; the error is made a string so that both branches have the
    // same type.
    EXPECT_EQ(parsed ? to_rfc3339(*parsed) : std::string(parsed.error()), c.result) << c.text;
  }
}

TEST(Timestamp, NowIsRecent) {
  Timestamp now = Timestamp::now();
  EXPECT_GT(now.seconds, utc(2024, 1, 1, 0, 0, 0).seconds);
  // A clock reading stays below a full second, unlike the leap second form above.
  EXPECT_LT(now.nanos, 1'000'000'000u);
}

}  // namespace
}  // namespace zenip::time
