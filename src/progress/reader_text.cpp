/*
 * Parses numbers, strips wide white space and builds failure records for the output readers,
 * holding no state between calls.
 */
#include "progress/reader_text.hpp"

#include "core/text.hpp"

namespace zenip::progress {

std::optional<std::uint32_t> read_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so value is at most 0xFFFFFFFF before the next multiplication and
    // cannot wrap in 64 bits: "4294967296" gives none.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

std::string_view trim_wide_start(std::string_view input) {
  while (std::size_t n = text::white_space_length(input)) input.remove_prefix(n);
  return input;
}

model::ProgressFailure new_failure(std::string name, std::optional<std::uint32_t> line) {
  model::ProgressFailure failure;
  failure.name = std::move(name);
  failure.line = line;
  return failure;
}

}  // namespace zenip::progress
