#pragma once
// A moment or a stretch of a recording, as `--time` of the comment commands takes it:
// `42`, `1:05`, `1:02:03`, or two of them joined by a hyphen, `40-48`, `0:40-0:48`.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::cli {

struct TimeStretch {
  double start = 0;           // seconds
  std::optional<double> end;  // seconds; absent for a single moment
  bool operator==(const TimeStretch&) const = default;
};

// The moment or stretch `value` names, or the reason it is refused.
std::expected<TimeStretch, std::string> parse_time_stretch(std::string_view value);

}  // namespace zenip::cli
