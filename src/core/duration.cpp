#include "core/duration.hpp"

#include <fmt/format.h>

#include <optional>

#include "core/text.hpp"

namespace zenip {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::uint64_t unit_seconds(char c) {
  switch (c) {
    case 'h': return 3600;
    case 'm': return 60;
    case 's': return 1;
    default: return 0;
  }
}

// "+15" or "15": minutes. Absent when the text is anything else or overflows.
std::optional<std::uint64_t> bare_minutes(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    if (__builtin_mul_overflow(value, 10u, &value) || __builtin_add_overflow(value, std::uint64_t(c - '0'), &value)) {
      return std::nullopt;
    }
  }
  if (__builtin_mul_overflow(value, 60u, &value)) return std::nullopt;
  return value;
}

// Runs of digits each followed by h, m or s, summed. Absent on anything else,
// on a trailing run without unit, on a total of 0 and on overflow.
std::optional<std::uint64_t> unit_sum(std::string_view text) {
  std::uint64_t total = 0;
  std::uint64_t run = 0;
  bool pending = false;
  for (char c : text) {
    if (is_digit(c)) {
      if (__builtin_mul_overflow(run, 10u, &run) || __builtin_add_overflow(run, std::uint64_t(c - '0'), &run)) {
        return std::nullopt;  // a run that does not fit in 64 bits can never count
      }
      pending = true;
      continue;
    }
    std::uint64_t unit = unit_seconds(c);
    if (unit == 0 || !pending) return std::nullopt;
    std::uint64_t seconds = 0;
    if (__builtin_mul_overflow(run, unit, &seconds) || __builtin_add_overflow(total, seconds, &total)) {
      return std::nullopt;
    }
    run = 0;
    pending = false;
  }
  if (pending || total == 0) return std::nullopt;
  return total;
}

}  // namespace

std::expected<std::uint64_t, std::string> parse_duration(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  if (auto minutes = bare_minutes(trimmed)) return *minutes;
  if (auto seconds = unit_sum(trimmed)) return *seconds;
  return std::unexpected("`" + std::string(trimmed) + "` is no duration; write 15m, 90s or 1h");
}

std::string seconds_text(std::chrono::milliseconds span) {
  const auto ms = span.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000);
  return fmt::format("{:.1f}", static_cast<double>(ms) / 1000.0);
}

}  // namespace zenip
