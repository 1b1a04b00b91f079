#pragma once
// Durations typed by people and agents: "15m", "90s", "1h30m", or a bare number of
// minutes, read into whole seconds.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zenip {

// Seconds, or the text to show when `text` is no duration. Sums that do not fit
// in 64 bits are no duration either.
std::expected<std::uint64_t, std::string> parse_duration(std::string_view text);

// A limit in seconds as messages write it: "3" for whole seconds, else "1.5".
std::string seconds_text(std::chrono::milliseconds span);

}  // namespace zenip
