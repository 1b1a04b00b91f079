#pragma once
// Small text pieces the output readers share: unsigned numbers as test output writes
// them, prefixes and suffixes, and cuts counted in characters rather than bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.hpp"
#include "model/progress/progress.hpp"

namespace zenip::progress {

// An unsigned 32-bit decimal number: an optional leading "+", then digits only, no
// overflow. The text is taken as it is (no trimming).
std::optional<std::uint32_t> read_u32(std::string_view text);

// The text without its leading white space of any kind, a character at a time: what
// trim_start does after the ASCII white space.
std::string_view trim_wide_start(std::string_view text);

// The text without its leading white space (Unicode White_Space). Every output line is
// trimmed so: ASCII white space is passed inline, the wider kinds out of line.
inline std::string_view trim_start(std::string_view text) {
  std::size_t ascii = 0;
  while (ascii < text.size() && (text[ascii] == ' ' || (text[ascii] >= '\t' && text[ascii] <= '\r'))) ++ascii;
  text.remove_prefix(ascii);
  if (text.empty() || static_cast<unsigned char>(text.front()) < 0x80) return text;
  return trim_wide_start(text);
}

// A failure as a reader creates it: the name, no file, step 0, an empty excerpt.
model::ProgressFailure new_failure(std::string name, std::optional<std::uint32_t> line);

// The text without white space at either end: a text that ends in an ASCII byte other
// than white space is trimmed at its start only, inline.
inline std::string_view trim(std::string_view text) {
  text = trim_start(text);
  const auto last = text.empty() ? 0 : static_cast<unsigned char>(text.back());
  if (last > ' ' && last < 0x80) return text;
  return text::trim(text);
}

// The text after its first `count` bytes, which it has (they were just matched). Never
// out of line, unlike substr with its check: a line read so stays in registers.
[[gnu::always_inline]] inline std::string_view after(std::string_view text, std::size_t count) {
  text.remove_prefix(count);
  return text;
}

// Comparisons of a line with a literal, always inline: the literal's few bytes are then
// compared in place, where a call of memcmp (and of strlen) for each line costs more.
[[gnu::always_inline]] inline bool starts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}
[[gnu::always_inline]] inline bool equals(std::string_view text, std::string_view literal) {
  return text.size() == literal.size() && std::memcmp(text.data(), literal.data(), literal.size()) == 0;
}

}  // namespace zenip::progress
