#include "waits/clock_time.hpp"

#include <ctime>

#include <fmt/format.h>

#include "core/duration.hpp"
#include "core/text.hpp"

namespace zenip::waits {
namespace {

// The last second the stored times can be read back at (the end of year 262143).
std::int64_t last_readable_second() {
  static const std::int64_t last = time::days_from_civil(262143, 12, 31) * 86400 + 86399;
  return last;
}

struct ClockReading {
  int hour = 0;
  int minute = 0;
};

// One or two digits within `limit`, consumed from `text`.
std::optional<int> clock_number(std::string_view& text, int limit) {
  int value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < 2 && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || value > limit) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

// "%H:%M": hours 0-23 and minutes 0-59, one or two digits each, nothing else.
std::optional<ClockReading> read_clock(std::string_view text) {
  auto hour = clock_number(text, 23);
  if (!hour || !text.starts_with(':')) return std::nullopt;
  text.remove_prefix(1);
  auto minute = clock_number(text, 59);
  if (!minute || !text.empty()) return std::nullopt;
  return ClockReading{*hour, *minute};
}

bool shows(const std::tm& wanted, std::time_t instant) {
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return false;
  return local.tm_year == wanted.tm_year && local.tm_mon == wanted.tm_mon && local.tm_mday == wanted.tm_mday &&
         local.tm_hour == wanted.tm_hour && local.tm_min == wanted.tm_min;
}

// The earliest instant at which the local clock shows `wanted` (to the minute), or
// none when it never does (a day's gap at a clock change).
std::optional<std::time_t> earliest_local_instant(const std::tm& wanted) {
  std::optional<std::time_t> best;
  for (int dst : {0, 1, -1}) {
    std::tm attempt = wanted;
    attempt.tm_isdst = dst;
    const std::time_t instant = std::mktime(&attempt);
    if (instant == static_cast<std::time_t>(-1) || !shows(wanted, instant)) continue;
    if (!best || instant < *best) best = instant;
  }
  return best;
}

std::optional<time::Timestamp> next_clock_time(const ClockReading& clock, time::Timestamp now) {
  const std::time_t seconds = static_cast<std::time_t>(now.seconds);
  std::tm today{};
  if (localtime_r(&seconds, &today) == nullptr) return std::nullopt;
  std::tm wanted = today;
  wanted.tm_hour = clock.hour;
  wanted.tm_min = clock.minute;
  wanted.tm_sec = 0;
  auto instant = earliest_local_instant(wanted);
  if (!instant) return std::nullopt;
  time::Timestamp at = time::Timestamp::from_unix(*instant);
  if (at <= now) at.seconds += 86400;
  return at;
}

}  // namespace

std::optional<time::Timestamp> time_condition_instant(std::string_view text, time::Timestamp now) {
  text = text::trim(text);
  if (auto clock = read_clock(text)) return next_clock_time(*clock, now);
  auto seconds = parse_duration(text);
  // A bare 0 reads as a duration of nothing ("--for 0"), but a wait for no time at all
  // would be met the moment it is written: as a condition, a total of zero is no time.
  if (!seconds || *seconds == 0) return std::nullopt;
  // A duration the clock cannot add would wrap to a moment long past and count as
  // met at once, and one past the years a stored time is read back in would leave
  // the state unreadable: either reads as no duration.
  std::int64_t later = 0;
  if (*seconds > static_cast<std::uint64_t>(INT64_MAX) ||
      __builtin_add_overflow(now.seconds, static_cast<std::int64_t>(*seconds), &later) ||
      later > last_readable_second()) {
    return std::nullopt;
  }
  return time::Timestamp{later, now.nanos};
}

std::int64_t local_offset_at(time::Timestamp at) {
  const std::time_t seconds = static_cast<std::time_t>(at.seconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

std::string format_clock_time(time::Timestamp at, std::int64_t offset) {
  std::int64_t seconds = 0;
  if (__builtin_add_overflow(at.seconds, offset, &seconds)) seconds = at.seconds;
  std::int64_t of_day = seconds % 86400;
  if (of_day < 0) of_day += 86400;
  // Written by hand: status lines ask for it once per thread on every pass.
  const auto hours = static_cast<int>(of_day / 3600);
  const auto minutes = static_cast<int>(of_day % 3600 / 60);
  const char text[5] = {static_cast<char>('0' + hours / 10), static_cast<char>('0' + hours % 10), ':',
                        static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10)};
  return std::string(text, 5);
}

std::string local_clock_time(time::Timestamp at) { return format_clock_time(at, local_offset_at(at)); }

}  // namespace zenip::waits
