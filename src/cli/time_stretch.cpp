/*
 * Reads a moment or a stretch of time from text into seconds. parse_time_stretch cuts the value at
 * its first hyphen and hands each side to read_moment, which splits it at the colons; bad input
 * comes back as an error text, not an exception.
 */
#include "cli/time_stretch.hpp"

#include <cmath>
#include <vector>

#include "cli/values.hpp"
#include "core/text.hpp"

namespace zenip::cli {
namespace {

// Empty parts are kept: "1:" gives "1" and "", which read_moment then refuses.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Seconds; minutes and seconds; or hours, minutes and seconds, counted in base 60. Only
// the last part may have a fraction, and every part after the first stays below 60.
std::optional<double> read_moment(std::string_view text) {
  auto parts = split(text::trim(text), ':');
  if (parts.size() > 3) return std::nullopt;
  double total = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = text::trim(parts[i]);
    auto number = parse_f64(part);
    if (part.empty() || !number || !std::isfinite(*number) || *number < 0) return std::nullopt;
    bool last = i + 1 == parts.size();
    if (!last && std::floor(*number) != *number) return std::nullopt;
    if (i > 0 && *number >= 60) return std::nullopt;
    // For `1:02:03` the total goes 1, then 62, then 3723.
    total = total * 60 + *number;
  }
  return total;
}

}  // namespace

std::expected<TimeStretch, std::string> parse_time_stretch(std::string_view value) {
  auto refuse = [&] {
    return std::unexpected("expected seconds or `m:ss`, a stretch as `40-48` or `0:40-0:48`, got `" +
                           std::string(value) + "`");
  };
  // A leading hyphen leaves an empty start, so `-5` is refused rather than read as negative.
  std::size_t hyphen = value.find('-');
  auto start = read_moment(value.substr(0, hyphen));
  if (!start) return refuse();
  if (hyphen == std::string_view::npos) return TimeStretch{*start, std::nullopt};
  auto end = read_moment(value.substr(hyphen + 1));
  if (!end) return refuse();
  // Equal ends are refused too, so `40-40` is no stretch.
  if (!(*start < *end)) return std::unexpected("the stretch `" + std::string(value) + "` ends before it starts");
  return TimeStretch{*start, *end};
}

}  // namespace zenip::cli
