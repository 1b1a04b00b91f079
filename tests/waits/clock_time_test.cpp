// Clock times of waits in a pinned time zone: the next 17:45, durations, clock
// changes, and durations too long for the clock refused instead of wrapping.
#include <gtest/gtest.h>

#include <ctime>

#include "support/scoped.hpp"
#include "waits/clock_time.hpp"

namespace zenip::waits {
namespace {

time::Timestamp at(std::string_view text) { return *time::parse_rfc3339(text); }

class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) : env_("TZ", zone) { ::tzset(); }
  ~ZoneScope() { ::tzset(); }

 private:
  testing::ScopedEnv env_;
};

std::string instant(std::string_view text, std::string_view now) {
  auto found = time_condition_instant(text, at(now));
  return found ? time::to_rfc3339(*found) : "none";
}

TEST(ClockTimes, TheNextMomentTheClockShows) {
  ZoneScope zone("Europe/Berlin");
  struct Case {
    std::string_view text, now, expected;
  };
  const std::vector<Case> cases{
      {"17:45", "2026-12-18T17:00:00Z", "2026-12-19T16:45:00Z"},  // 18:00 local: tomorrow
      {"17:45", "2026-12-18T16:00:00Z", "2026-12-18T16:45:00Z"},  // 17:00 local: today
      {"17:45", "2026-12-18T16:45:00Z", "2026-12-19T16:45:00Z"},  // the very minute: tomorrow
      {"7:05", "2026-12-18T05:00:00Z", "2026-12-18T06:05:00Z"},
      {"20m", "2026-12-18T17:00:00.5Z", "2026-12-18T17:20:00.500Z"},
      {"20", "2026-12-18T17:00:00Z", "2026-12-18T17:20:00Z"},
      {"0m", "2026-12-18T17:00:00Z", "none"},
      // A bare number counts minutes, and none of them is no time to wait for.
      {"0", "2026-12-18T17:00:00Z", "none"},
      {"+00", "2026-12-18T17:00:00Z", "none"},
      {"0h0s", "2026-12-18T17:00:00Z", "none"},
      {"1", "2026-12-18T17:00:00Z", "2026-12-18T17:01:00Z"},
      {"25:00", "2026-12-18T17:00:00Z", "none"},
      // 02:30 does not exist on the day summer time begins.
      {"02:30", "2026-03-29T00:10:00Z", "none"},
      // 02:30 comes twice on the day it ends: the earlier one.
      {"02:30", "2026-10-25T00:10:00Z", "2026-10-25T00:30:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(instant(c.text, c.now), c.expected) << c.text << " at " << c.now;
}

TEST(ClockTimes, DurationsTheClockCannotHoldAreRefused) {
  ZoneScope zone("UTC");
  // Past the 64-bit seconds: adding would wrap to a moment long gone.
  EXPECT_EQ(instant("153722867280912930m", "2026-12-18T17:00:00Z"), "none");
  EXPECT_EQ(instant("9223372036854775807s", "2026-12-18T17:00:00Z"), "none");
  // Within 64 bits but past the years a stored time is read back in.
  EXPECT_EQ(instant("5000000000h", "2026-12-18T17:00:00Z"), "none");
  // A long but storable wait is kept.
  EXPECT_EQ(instant("87600h", "2026-12-18T17:00:00Z"), "2036-12-15T17:00:00Z");
}

TEST(ClockTimes, ClockTextsHaveNoDate) {
  EXPECT_EQ(format_clock_time(at("2026-12-18T09:05:59Z"), 0), "09:05");
  EXPECT_EQ(format_clock_time(at("2026-12-18T23:30:00Z"), 3600), "00:30");
  EXPECT_EQ(format_clock_time(at("2026-12-18T00:30:00Z"), -3600), "23:30");
  EXPECT_EQ(format_clock_time(at("1969-12-31T23:59:00Z"), 0), "23:59");
  ZoneScope zone("Europe/Berlin");
  EXPECT_EQ(local_clock_time(at("2026-12-18T16:45:00Z")), "17:45");
  EXPECT_EQ(local_clock_time(at("2026-07-18T16:45:00Z")), "18:45");
}

}  // namespace
}  // namespace zenip::waits
