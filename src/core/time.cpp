/*
 * Turns instants into RFC 3339 text and back, on top of a conversion between calendar dates and a
 * count of days since 1970. Writing splits the seconds into a day and a time within it, turns the
 * day into a date and puts the digits into a buffer. Reading first tries the exact form the writer
 * produces; when that gives no instant, a scanner walks the text again, more leniently, and
 * settles the error. Both ways fill the same fields, which one function checks for range and
 * converts to UTC.
 */
#include "core/time.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fmt/format.h>
#include <limits>
#include <optional>

#include "core/env.hpp"
#include "core/text.hpp"

namespace zenip::time {
namespace {

constexpr std::string_view invalid = "input contains invalid characters";
constexpr std::string_view too_short = "premature end of input";
constexpr std::string_view too_long = "trailing input";
constexpr std::string_view out_of_range = "input is out of range";

// Dates are valid within these years, as wide as the date arithmetic stays exact.
constexpr std::int64_t min_year = -262144;
constexpr std::int64_t max_year = 262143;

// Rounds towards minus infinity, where `/` rounds towards zero. One second before 1970,
// floor_div(-1, 86400), gives day -1 and not 0, so the time within that day comes out as 86399 and
// not negative.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// `month` must be 1 to 12, as it indexes the table; moment_of tests it before calling. 2000 is a
// leap year through the 400 rule, 1900 is not.
unsigned days_in_month(std::int64_t year, unsigned month) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Reads the text item by item; the first failure wins.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  bool failed() const { return !error_.empty(); }
  std::string_view error() const { return error_; }
  std::string_view rest() const { return s_; }

  void skip_space() {
    while (!s_.empty() && text::is_ascii_space(s_.front())) s_.remove_prefix(1);
  }

  // Between `min` and `max` digits, after optional white space.
  std::int64_t number(std::size_t min, std::size_t max) {
    // After a failure nothing more is consumed and 0 comes back, so parse_rfc3339 can read several
    // fields in a row and ask about failure once at the end.
    if (failed()) return 0;
    skip_space();
    if (s_.size() < min) return fail(too_short);
    std::int64_t n = 0;
    std::size_t i = 0;
    for (; i < max && i < s_.size(); ++i) {
      char c = s_[i];
      if (c < '0' || c > '9') {
        // A stray character before `min` digits is an error; after them it just ends the number
        // and stays for the next read. In "5:" with one digit required, the 5 is taken and the
        // colon left.
        if (i < min) return fail(invalid);
        break;
      }
      // Tests before multiplying, as signed overflow is undefined. It matters for a signed year,
      // which may have any number of digits.
      if (n > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) return fail(out_of_range);
      n = n * 10 + (c - '0');
    }
    s_.remove_prefix(i);
    return n;
  }

  // Four digits, or a sign and any number of digits.
  std::int64_t year() {
    skip_space();
    // The sign lifts the four-digit limit. Without one, "20250-01-01" reads as the year 2025, and
    // the 0 after it then fails where the hyphen is expected.
    if (!s_.empty() && (s_.front() == '+' || s_.front() == '-')) {
      bool negative = s_.front() == '-';
      s_.remove_prefix(1);
      std::int64_t n = number(1, std::numeric_limits<std::size_t>::max());
      return negative ? -n : n;
    }
    return number(1, 4);
  }

  // White space, then the literal character.
  void literal(char c) {
    if (failed()) return;
    skip_space();
    if (s_.empty()) {
      fail(too_short);
    } else if (s_.front() != c) {
      fail(invalid);
    } else {
      s_.remove_prefix(1);
    }
  }

  // A `.` and digits: the first nine count, the rest are dropped.
  std::uint32_t fraction() {
    if (failed() || s_.empty() || s_.front() != '.') return 0;
    s_.remove_prefix(1);
    std::size_t before = s_.size();
    auto digits = number(1, 9);
    if (failed()) return 0;
    std::size_t taken = before - s_.size();
    // Scales to nanoseconds: ".25" reads as 25 from two digits, and seven multiplications by ten
    // make it 250,000,000.
    for (std::size_t k = taken; k < 9; ++k) digits *= 10;
    while (!s_.empty() && s_.front() >= '0' && s_.front() <= '9') s_.remove_prefix(1);
    return static_cast<std::uint32_t>(digits);
  }

  // `Z`, `z`, `UTC` in any case, or ±HH[:]MM; the offset in seconds east.
  std::int64_t zone() {
    if (failed()) return 0;
    skip_space();
    if (s_.empty()) return fail(too_short);
    char c = s_.front();
    if (c == 'Z' || c == 'z') {
      s_.remove_prefix(1);
      return 0;
    }
    if (c == 'U' || c == 'u') {
      if (s_.size() >= 3 && text::ascii_lower(s_[1]) == 't' && text::ascii_lower(s_[2]) == 'c') {
        s_.remove_prefix(3);
        return 0;
      }
      return fail(invalid);
    }
    if (c != '+' && c != '-') return fail(invalid);
    bool negative = c == '-';
    s_.remove_prefix(1);
    auto digit_pair = [&](char low, char high, bool minutes) -> std::int64_t {
      if (s_.size() < 2) return fail(too_short);
      char a = s_[0], b = s_[1];
      if (b < '0' || b > '9' || a < '0' || a > '9') return fail(invalid);
      if (a < low || a > high) return fail(minutes ? out_of_range : invalid);
      s_.remove_prefix(2);
      return (a - '0') * 10 + (b - '0');
    };
    // Hours up to 99 pass here; moment_of refuses an offset of a whole day or more, so +24:00
    // fails there.
    std::int64_t hours = digit_pair('0', '9', false);
    if (failed()) return 0;
    while (!s_.empty() && (s_.front() == ':' || text::is_ascii_space(s_.front()))) s_.remove_prefix(1);
    std::int64_t minutes = digit_pair('0', '5', true);
    std::int64_t offset = hours * 3600 + minutes * 60;
    return negative ? -offset : offset;
  }

  // Keeps the first reason and ignores later ones; the 0 it returns is told from a real 0 through
  // failed().
  std::int64_t fail(std::string_view why) {
    if (!failed()) error_ = why;
    return 0;
  }

 private:
  std::string_view s_;
  std::string_view error_;
};

}  // namespace

// Counts in years that begin in March, so the leap day comes last and the month lengths follow one
// formula; January and February belong to the year before. An era is 400 years, or 146097 days.
// For 1970-01-01 the year becomes 1969, which is era 4, year 369 of it, day 306 of that year: 4 *
// 146097 + 135080 - 719468 = 0.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = floor_div(year, 400);
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes days_from_civil step by step. Day 0 becomes 719468: era 4, year 369, day 306, month 10
// counted from March as 0. That is January 1, and the year goes up by one to 1970.
CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floor_div(days, 146097);
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2), month, day};
}

Timestamp Timestamp::now() {
  // The Env's clock, so a test that moves time moves every stamp with it.
  const auto since =
      std::chrono::duration_cast<std::chrono::nanoseconds>(zenip::clock::system_now().time_since_epoch());
  // Rounding down, not towards zero, keeps the nanosecond part from going negative for a clock
  // before 1970.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  return {static_cast<std::int64_t>(seconds.count()), static_cast<std::uint32_t>((since - seconds).count())};
}

namespace {
// "00" to "99" in a row: a time is written two digits at a time.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// `value` in exactly `width` digits, zeros in front.
char* put_digits(char* out, std::uint64_t value, int width) {
  // Fills from the right, two digits a step; an odd width leaves one digit for the end. 7 in width
  // 3 writes "07", then "0" in front. Digits beyond `width` are dropped.
  char* p = out + width;
  for (; p - out >= 2; value /= 100) {
    p -= 2;
    std::memcpy(p, &digit_pairs[value % 100 * 2], 2);
  }
  if (p != out) *--p = static_cast<char>('0' + value % 10);
  return out + width;
}
}  // namespace

char* format_rfc3339(char* out, Timestamp t) {
  const std::int64_t days = floor_div(t.seconds, 86400);
  const std::int64_t in_day = t.seconds - days * 86400;
  const CivilDate date = civil_from_days(days);
  std::uint32_t nanos = t.nanos;
  std::int64_t second = in_day % 60;
  // moment_of stores second 60 as second 59 with a billion extra nanoseconds; here that becomes 60
  // again and the fraction gets its real value.
  if (nanos >= 1'000'000'000) {  // a leap second
    second += 1;
    nanos -= 1'000'000'000;
  }
  // Every stored record carries times: the usual form is written digit by digit.
  char* p = out;
  if (date.year >= 0 && date.year <= 9999) {
    p = put_digits(p, static_cast<std::uint64_t>(date.year), 4);
  } else {
    p = fmt::format_to(p, "{:+05}", date.year);
  }
  *p++ = '-';
  p = put_digits(p, date.month, 2);
  *p++ = '-';
  p = put_digits(p, date.day, 2);
  *p++ = 'T';
  p = put_digits(p, static_cast<std::uint64_t>(in_day / 3600), 2);
  *p++ = ':';
  p = put_digits(p, static_cast<std::uint64_t>(in_day / 60 % 60), 2);
  *p++ = ':';
  p = put_digits(p, static_cast<std::uint64_t>(second), 2);
  // Takes the shortest of three widths that loses nothing: 250,000,000 gives .250, 1,500,000 gives
  // .001500 and 1 gives .000000001.
  if (nanos != 0) {
    *p++ = '.';
    if (nanos % 1'000'000 == 0) {
      p = put_digits(p, nanos / 1'000'000, 3);
    } else if (nanos % 1'000 == 0) {
      p = put_digits(p, nanos / 1'000, 6);
    } else {
      p = put_digits(p, nanos, 9);
    }
  }
  *p++ = 'Z';
  return p;
}

void append_rfc3339(std::string& out, Timestamp t) {
  char text[rfc3339_room];
  out.append(text, format_rfc3339(text, t));
}

Timestamp latest_readable() { return {days_from_civil(max_year, 12, 31) * 86400 + 86399, 999'999'999}; }

std::string to_rfc3339(Timestamp t) {
  std::string out;
  append_rfc3339(out, t);
  return out;
}

namespace {
struct Fields {
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::uint32_t nanos = 0;
  std::int64_t offset = 0;  // seconds east
};

// The moment the fields name, or the range failure.
std::expected<Timestamp, std::string_view> moment_of(const Fields& f) {
  if (f.year < min_year || f.year > max_year || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > days_in_month(f.year, static_cast<unsigned>(f.month))) {
    return std::unexpected(out_of_range);
  }
  if (f.hour > 23 || f.minute > 59 || f.second > 60 || f.offset <= -86400 || f.offset >= 86400) {
    return std::unexpected(out_of_range);
  }
  Timestamp t;
  // Subtracting the offset gives UTC: 10:00 at +02:00 is 08:00. Second 60 counts as 59 plus a
  // billion nanoseconds, so 23:59:60.5 sorts after 23:59:59.999999999 and before the following
  // midnight.
  t.seconds = days_from_civil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)) * 86400 +
              f.hour * 3600 + f.minute * 60 + (f.second == 60 ? 59 : f.second) - f.offset;
  t.nanos = f.nanos + (f.second == 60 ? 1'000'000'000u : 0u);
  return t;
}

// The form format_rfc3339 writes, "YYYY-MM-DDTHH:MM:SS[.fraction]Z", read at its fixed
// places: what every stored time looks like. Anything else is left to the general
// reading, which also words the failure.
std::optional<Fields> written_form(std::string_view text) {
  // The shortest form has 20 characters, the longest 30, with a dot and nine digits. This bound
  // keeps the fixed positions below inside the text.
  if (text.size() < 20 || text.size() > 30 || text.back() != 'Z') return std::nullopt;
  const char* p = text.data();
  bool digits_ok = true;
  auto digits = [&](std::size_t at, std::size_t count) {
    std::int64_t n = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      digits_ok &= p[i] >= '0' && p[i] <= '9';
      n = n * 10 + (p[i] - '0');
    }
    return n;
  };
  Fields f;
  f.year = digits(0, 4);
  f.month = digits(5, 2);
  f.day = digits(8, 2);
  f.hour = digits(11, 2);
  f.minute = digits(14, 2);
  f.second = digits(17, 2);
  if (p[4] != '-' || p[7] != '-' || p[10] != 'T' || p[13] != ':' || p[16] != ':') return std::nullopt;
  if (text.size() > 20) {
    const std::size_t count = text.size() - 21;  // between the '.' and the Z
    if (p[19] != '.' || count == 0) return std::nullopt;
    std::int64_t fraction = digits(20, count);
    for (std::size_t k = count; k < 9; ++k) fraction *= 10;
    f.nanos = static_cast<std::uint32_t>(fraction);
  }
  if (!digits_ok) return std::nullopt;
  return f;
}
}  // namespace

std::expected<Timestamp, std::string_view> parse_rfc3339(std::string_view text) {
  if (auto fields = written_form(text)) {
    // A range failure is not returned here: 2025-02-30T00:00:00Z has the written form, moment_of
    // refuses it, and the scanner reads it again to give the error.
    if (auto t = moment_of(*fields)) return t;
  }
  Scanner in(text);
  Fields f;
  f.year = in.year();
  in.literal('-');
  f.month = in.number(1, 2);
  in.literal('-');
  f.day = in.number(1, 2);
  if (in.failed()) return std::unexpected(in.error());
  std::string_view rest = in.rest();
  if (rest.empty()) return std::unexpected(too_short);  // a date alone: the time is missing
  if (rest.front() != 'T' && rest.front() != 't' && rest.front() != ' ') return std::unexpected(invalid);

  Scanner clock(rest.substr(1));
  f.hour = clock.number(1, 2);
  if (!clock.failed() && f.hour > 23) return std::unexpected(out_of_range);
  clock.literal(':');
  f.minute = clock.number(1, 2);
  clock.literal(':');
  f.second = clock.number(1, 2);
  f.nanos = clock.fraction();
  f.offset = clock.zone();
  if (clock.failed()) return std::unexpected(clock.error());
  clock.skip_space();
  if (!clock.rest().empty()) return std::unexpected(too_long);
  return moment_of(f);
}

std::string to_local_with_offset(Timestamp t) {
  std::time_t moment = static_cast<std::time_t>(t.seconds);
  std::tm local{};
  ::localtime_r(&moment, &local);
  long offset = local.tm_gmtoff;
  char sign = offset < 0 ? '-' : '+';
  // Made positive first, since dividing a negative offset would put signs into both the hours and
  // the minutes. -19800 prints as -05:30.
  if (offset < 0) offset = -offset;
  char out[64];
  int n = std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign,
                        offset / 3600, offset / 60 % 60);
  return std::string(out, static_cast<std::size_t>(n));
}

}  // namespace zenip::time
