/*
 * Gives the server its present time: the system's, or the system's shifted by one process-wide
 * offset in microseconds. set_clock_override turns the shift on, advance_clock changes it and
 * server_now applies it, so a shifted clock still ticks at real speed. One atomic holds both the
 * offset and, by a reserved value, the fact that there is none, so these need no lock. The
 * duration and wait-minute parsers don't touch that state.
 */
#include "server/state/clock.hpp"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/env_setting.hpp"
#include "core/error.hpp"
#include "core/text.hpp"

namespace zenip::server {

namespace {

// Marks the real clock. An offset of 0 is therefore still a fixed clock, and both functions that
// store an offset refuse this value, which would silently switch the clock back to real.
constexpr std::int64_t no_offset = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> clock_offset{no_offset};

constexpr std::int64_t micros_per_second = 1'000'000;

// Microseconds since 1970, or none when it does not fit.
std::optional<std::int64_t> micros_of(time::Timestamp t) {
  std::int64_t micros = 0;
  if (__builtin_mul_overflow(t.seconds, micros_per_second, &micros)) return std::nullopt;
  // Anything below a microsecond is dropped: 5 s and 1,234,567 ns give 5,001,234.
  if (__builtin_add_overflow(micros, static_cast<std::int64_t>(t.nanos / 1000), &micros)) return std::nullopt;
  return micros;
}

time::Timestamp moved(time::Timestamp real, std::int64_t offset) {
  // Whole seconds and the rest, kept apart so nothing overflows for any offset.
  std::int64_t seconds = offset / micros_per_second;
  std::int64_t rest_nanos = (offset % micros_per_second) * 1000 + static_cast<std::int64_t>(real.nanos);
  // Division truncates toward zero, so the rest has the offset's sign and lies less than a second
  // from 0; one carry is enough. With 200,000,000 ns and an offset of -500,000 µs the rest is
  // -300,000,000, which becomes 700,000,000 with one second borrowed.
  if (rest_nanos < 0) {
    rest_nanos += 1'000'000'000;
    seconds -= 1;
  } else if (rest_nanos >= 1'000'000'000) {
    rest_nanos -= 1'000'000'000;
    seconds += 1;
  }
  std::int64_t sum = 0;
  // A sum out of range gives the unshifted time, so reading the clock doesn't fail here.
  if (__builtin_add_overflow(real.seconds, seconds, &sum)) return real;
  return time::Timestamp::from_unix(sum, static_cast<std::uint32_t>(rest_nanos));
}

}  // namespace

time::Timestamp server_now() {
  time::Timestamp real = time::Timestamp::now();
  std::int64_t offset = clock_offset.load(std::memory_order_acquire);
  return offset == no_offset ? real : moved(real, offset);
}

void set_clock_override(std::optional<std::string_view> raw) {
  if (!raw) return;
  std::string_view text = text::trim(*raw);
  // Blank text stores nothing, so it doesn't undo an override set earlier.
  if (text.empty()) return;
  auto instant = time::parse_rfc3339(text);
  if (!instant) {
    throw Error("ZENIP_NOW=`" + std::string(*raw) +
                "` is not an RFC 3339 instant like 2026-11-03T08:00:00+01:00: " + std::string(instant.error()));
  }
  auto wanted = micros_of(*instant);
  auto real = micros_of(time::Timestamp::now());
  std::int64_t offset = 0;
  if (!wanted || !real || __builtin_sub_overflow(*wanted, *real, &offset) || offset == no_offset) {
    throw Error("ZENIP_NOW=" + time::to_rfc3339(*instant) + " is too far from today");
  }
  clock_offset.store(offset, std::memory_order_release);
}

void read_clock_override() {
  const char* value = std::getenv("ZENIP_NOW");
  if (value == nullptr) return;
  set_clock_override(std::string_view(value));
}

bool clock_fixed() { return clock_offset.load(std::memory_order_acquire) != no_offset; }

// Digits gather in `number` until a unit letter closes the term: "1h30m" adds 3600 and 1800 to
// give 5400. Units may come in any order and repeat; spaces, signs and capital letters are
// refused.
std::int64_t parse_duration(std::string_view text) {
  auto refuse = [&]() -> Error {
    return Error("`" + std::string(text) + "` is no duration, write it like 40m, 1h30m, 90s or 2h");
  };
  // The sum must stay a signed 64-bit count of milliseconds.
  constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000;
  std::int64_t sum = 0;
  std::int64_t number = 0;
  bool digits = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (__builtin_mul_overflow(number, 10, &number) || __builtin_add_overflow(number, c - '0', &number)) {
        throw refuse();
      }
      digits = true;
      continue;
    }
    if (!digits) throw refuse();
    std::int64_t unit = c == 'd' ? 86400 : c == 'h' ? 3600 : c == 'm' ? 60 : c == 's' ? 1 : 0;
    if (unit == 0) throw refuse();
    std::int64_t term = 0;
    if (__builtin_mul_overflow(number, unit, &term) || term > limit) throw refuse();
    if (__builtin_add_overflow(sum, term, &sum) || sum > limit) throw refuse();
    number = 0;
    digits = false;
  }
  // Digits left without a unit ("40") are refused here, as are empty text and "0s", whose sum is
  // 0.
  if (digits || sum < 1) throw refuse();
  return sum;
}

time::Timestamp advance_clock(std::int64_t seconds) {
  std::int64_t micros = 0;
  // parse_duration limits its result for milliseconds, so a duration it accepts can still overflow
  // as microseconds.
  if (__builtin_mul_overflow(seconds, micros_per_second, &micros)) {
    throw Error(std::to_string(seconds) + "s is too far to move the clock");
  }
  std::int64_t offset = clock_offset.load(std::memory_order_acquire);
  for (;;) {
    if (offset == no_offset) {
      throw Error("the server runs on the real time, start it with ZENIP_NOW to move its clock");
    }
    std::int64_t sum = 0;
    if (__builtin_add_overflow(offset, micros, &sum) || sum == no_offset) {
      throw Error(std::to_string(micros) + " µs is too far to move the clock");
    }
    // On failure the exchange loads the current offset into `offset`, and the sum and its checks
    // are done again from there. Two threads adding 60 s at once thus move the clock by 120 s.
    if (clock_offset.compare_exchange_weak(offset, sum, std::memory_order_acq_rel)) break;
  }
  return server_now();
}

// Text that is no number falls back to the real minute like an unset value. The number itself is
// not checked for range here.
std::chrono::milliseconds parse_wait_minute(std::optional<std::string_view> value) {
  constexpr std::chrono::milliseconds real_minute{60'000};
  const auto number = value ? parse_setting_number(*value) : std::nullopt;
  return number ? std::chrono::milliseconds(*number) : real_minute;
}

std::chrono::milliseconds wait_minute() {
  return parse_wait_minute(env_text("ZENIP_WAIT_MINUTE_MS"));
}

}  // namespace zenip::server
