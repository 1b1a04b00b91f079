#pragma once
// Clock times of waits: the moment `time 17:45` or `time 20m` means, and the "HH:MM"
// every status line and prompt writes. Local time is the computer's time zone (TZ),
// through localtime_r and mktime.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/time.hpp"

namespace zenip::waits {

// "17:45": the next moment the local clock shows it (today when that is still after
// `now`, else a day later); a local time the day skips (a clock change) gives none,
// one it shows twice the earlier moment. Else a duration ("20m", "1h30m", a bare
// number of minutes) after `now`. None for any other text, a duration of zero in
// either form ("0", "0m"), and a duration that would carry the moment past what the
// clock can hold.
std::optional<time::Timestamp> time_condition_instant(std::string_view text, time::Timestamp now);

// The computer's offset from UTC in seconds at `at`.
std::int64_t local_offset_at(time::Timestamp at);

// "HH:MM" of `at` moved by `offset` seconds, across midnight as needed; no date.
std::string format_clock_time(time::Timestamp at, std::int64_t offset);

// "HH:MM" of `at` in the local time zone as it stood at that moment.
std::string local_clock_time(time::Timestamp at);

}  // namespace zenip::waits
