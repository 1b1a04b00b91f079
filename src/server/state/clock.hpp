#pragma once
// The server clock: every time the server stores or shows (an event's `ts`, a
// comment's time, `started_at`) comes from here. Normally the system's UTC time; a
// server started with ZENIP_NOW runs on a fixed clock: the real time moved by one
// process-wide offset, which `clock.advance` moves forward.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/time.hpp"

namespace zenip::server {

time::Timestamp server_now();

// Reads ZENIP_NOW at server start: unset or blank leaves the clock real; an RFC 3339
// instant with an offset fixes the clock there. Fails with
// "ZENIP_NOW=`<text>` is not an RFC 3339 instant like 2026-11-03T08:00:00+01:00: <why>".
void read_clock_override();
// The same, from a given text (none: unset).
void set_clock_override(std::optional<std::string_view> text);

// Whether ZENIP_NOW fixed the clock.
bool clock_fixed();

// "40m", "1h30m", "90s", "2h", "1d": whole seconds, at least 1. Fails with
// "`<text>` is no duration, write it like 40m, 1h30m, 90s or 2h".
std::int64_t parse_duration(std::string_view text);

// Moves a fixed clock forward (atomically, so concurrent moves all count) and gives
// the new now. Fails with "the server runs on the real time, start it with ZENIP_NOW
// to move its clock" when the clock is real, or "<n> µs is too far to move the clock".
time::Timestamp advance_clock(std::int64_t seconds);

// The length of one minute of waiting for wait conditions and check-ins:
// ZENIP_WAIT_MINUTE_MS as a whole number of milliseconds ("+" or "-" allowed, signed
// 64-bit), else 60 seconds.
std::chrono::milliseconds wait_minute();
std::chrono::milliseconds parse_wait_minute(std::optional<std::string_view> value);

}  // namespace zenip::server
