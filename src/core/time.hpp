#pragma once
// UTC instants with nanosecond precision and their RFC 3339 text.
//
// Written: 2025-01-01T09:05:01Z, with a fraction only when the nanoseconds are not
// zero (3 digits for whole milliseconds, 6 for whole microseconds, else 9); years
// outside 0-9999 carry a sign and at least four digits (+10000, -0001).
// Read leniently: `T`, `t` or a blank between date and time, white space before
// numbers and the zone, short numbers, any number of fraction digits, and `Z`, `z`,
// `UTC` (any case) or an offset such as +02:00 / -0530, converted to UTC.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zenip::time {

struct Timestamp {
  std::int64_t seconds = 0;  // since 1970-01-01T00:00:00Z, leap seconds not counted
  // 0 to 999,999,999; a leap second (written as second 60) is held as the second
  // before it with 1,000,000,000 added here.
  std::uint32_t nanos = 0;

  static Timestamp now();
  static Timestamp from_unix(std::int64_t seconds, std::uint32_t nanos = 0) { return {seconds, nanos}; }

  auto operator<=>(const Timestamp&) const = default;
};

// The longest text format_rfc3339 writes: a signed year of up to twelve digits (as
// far as 64-bit seconds reach), the rest of the date and time, nine fraction digits, Z.
inline constexpr std::size_t rfc3339_room = 48;
// Writes `t` at `out`, which has rfc3339_room bytes; returns the end. The text never
// needs a JSON escape.
char* format_rfc3339(char* out, Timestamp t);
void append_rfc3339(std::string& out, Timestamp t);
std::string to_rfc3339(Timestamp t);

// The reading failures, as their texts: "input contains invalid characters",
// "premature end of input" (also a date without its time), "trailing input" and
// "input is out of range". Every field is read in a fixed order, so fields never
// contradict each other or fall short of a date and time: the texts for those cases
// ("no possible date and time matching input", "input is not enough for unique date
// and time") do not arise.
std::expected<Timestamp, std::string_view> parse_rfc3339(std::string_view text);

// The latest instant parse_rfc3339 reads back, the end of the year 262143: a later one
// is written, but a record that keeps it would not be read again.
Timestamp latest_readable();

// `t` in the local time zone with its offset, to the second: 2026-05-04T10:15:00+02:00.
std::string to_local_with_offset(Timestamp t);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);
struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};
CivilDate civil_from_days(std::int64_t days);

}  // namespace zenip::time
