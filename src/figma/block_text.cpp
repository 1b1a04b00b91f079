/*
 * Reads a block's body into a FigmaBlock, line by line. parse_figma_block numbers the lines and
 * hands each to read_line, which cuts the comment, splits at the first colon and stores the value
 * by its key. Problems are appended to the block's diagnostics, and reading goes on with the next
 * line.
 */
#include "figma/block_text.hpp"

#include <charconv>

#include "core/text.hpp"

namespace zenip::figma {
namespace {

model::Diagnostic line_warning(std::string message, std::uint32_t line) {
  return model::Diagnostic{model::Severity::warning, std::move(message), line};
}

// Digits with an optional leading "+", at most 4294967295.
std::optional<std::uint32_t> read_pixels(std::string_view value) {
  while (value.ends_with("px")) value.remove_suffix(2);
  value = text::trim(value);
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  // A minus sign or a decimal point is refused here; 4294967296 passes this test and is refused by
  // from_chars as out of range.
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

void read_line(FigmaBlock& block, std::string_view line, std::uint32_t n) {
  // The space is part of the mark, so the `#` in a value such as `a#b` is kept.
  if (auto comment = line.find(" #"); comment != std::string_view::npos) line = line.substr(0, comment);
  line = text::trim(line);
  if (line.empty()) return;
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) {
    block.diagnostics.push_back(line_warning("`" + std::string(line) + "` is no `key: value`", n));
    return;
  }
  const std::string_view key = text::trim(line.substr(0, colon));
  // Later colons belong to the value, which keeps an address whole.
  const std::string_view value = text::trim(line.substr(colon + 1));
  if (text::equals_ascii_caseless(key, "src")) {
    block.src = std::string(value);
  } else if (text::equals_ascii_caseless(key, "node")) {
    block.node = std::string(value);
  } else if (text::equals_ascii_caseless(key, "file")) {
    block.file = std::string(value);
  } else if (text::equals_ascii_caseless(key, "width")) {
    if (auto width = read_pixels(value)) {
      block.width = *width;
    } else {
      // An earlier width that could be read stays in place.
      block.diagnostics.push_back(line_warning("width `" + std::string(value) + "` is no number of pixels", n));
    }
  } else {
    block.choices.push_back(ModeChoice{std::string(key), std::string(value), n});
  }
}

}  // namespace

FigmaBlock parse_figma_block(std::string_view body) {
  FigmaBlock block;
  std::uint32_t n = 0;
  // Blank and comment lines are counted too, so the numbers match the body as written.
  for (std::string_view line : text::split_lines(body)) read_line(block, line, ++n);
  return block;
}

}  // namespace zenip::figma
