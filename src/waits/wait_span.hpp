#pragma once
// Lengths of waits counted in wait minutes (ZENIP_WAIT_MINUTE_MS, else 60 s) and the
// time that passed between two instants, both in nanoseconds wide enough that no
// setting wraps: a span past any clock saturates, so an enormous wait minute means
// "never", never "at once".
#include <cstdint>

#include "core/time.hpp"

namespace zenip::waits {

__extension__ typedef __int128 Span;  // nanoseconds

// `minutes` wait minutes of `minute_ms` milliseconds each, saturated at ±span_limit.
Span wait_span(std::uint64_t minutes, std::int64_t minute_ms);
// now - since, exactly.
Span elapsed(time::Timestamp since, time::Timestamp now);
// Whether at least `minutes` wait minutes passed from `since` to `now`.
bool waited(time::Timestamp since, time::Timestamp now, std::uint64_t minutes, std::int64_t minute_ms);
// `at` moved on by a span, saturated at the ends of the clock.
time::Timestamp later_by(time::Timestamp at, Span span);

// Far beyond any difference of two instants (about 10^22 years).
inline constexpr Span span_limit = static_cast<Span>(1) << 120;

}  // namespace zenip::waits
