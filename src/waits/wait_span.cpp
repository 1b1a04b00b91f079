/*
 * Does the arithmetic of waits in signed 128-bit nanoseconds, so that 64-bit inputs are widened
 * before they are multiplied or subtracted. A wait is over when the elapsed span reaches the span
 * of its minutes.
 */
#include "waits/wait_span.hpp"

#include <limits>

namespace zenip::waits {

Span wait_span(std::uint64_t minutes, std::int64_t minute_ms) {
  // Both factors fit in 64 bits, so the product of the two fits in 128; only the
  // nanoseconds can overflow it.
  const Span millis = static_cast<Span>(minutes) * static_cast<Span>(minute_ms);
  // The limit is compared in milliseconds, before the multiplication that could overflow.
  const Span limit_millis = span_limit / 1'000'000;
  if (millis >= limit_millis) return span_limit;
  if (millis <= -limit_millis) return -span_limit;
  return millis * 1'000'000;
}

Span elapsed(time::Timestamp since, time::Timestamp now) {
  return (static_cast<Span>(now.seconds) - since.seconds) * 1'000'000'000 +
         (static_cast<Span>(now.nanos) - since.nanos);
}

bool waited(time::Timestamp since, time::Timestamp now, std::uint64_t minutes, std::int64_t minute_ms) {
  return elapsed(since, now) >= wait_span(minutes, minute_ms);
}

time::Timestamp later_by(time::Timestamp at, Span span) {
  const Span total = static_cast<Span>(at.seconds) * 1'000'000'000 + at.nanos + span;
  Span seconds = total / 1'000'000'000;
  Span nanos = total % 1'000'000'000;
  // Division truncates toward zero, so a total of -1 gives 0 s and -1 ns; borrowing a second makes
  // it -1 s and 999,999,999 ns, which fits the unsigned nanos field.
  if (nanos < 0) {
    nanos += 1'000'000'000;
    seconds -= 1;
  }
  if (seconds > std::numeric_limits<std::int64_t>::max()) return {std::numeric_limits<std::int64_t>::max(), 0};
  if (seconds < std::numeric_limits<std::int64_t>::min()) return {std::numeric_limits<std::int64_t>::min(), 0};
  return {static_cast<std::int64_t>(seconds), static_cast<std::uint32_t>(nanos)};
}

}  // namespace zenip::waits
