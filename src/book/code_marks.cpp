// Mark lists and diff numbering.
#include "book/code_marks.hpp"

#include <charconv>
#include <optional>

#include "core/text.hpp"

namespace zenip::book {

namespace {

bool all_ascii_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The end check rejects text read only in part, and a number too big for 32 bits, such as
// 4294967296, gives none.
std::optional<std::uint32_t> read_u32(std::string_view digits) {
  std::uint32_t number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

}  // namespace

std::vector<std::uint32_t> parse_mark_list(std::string_view value) {
  std::vector<std::uint32_t> marks;
  std::size_t start = 0;
  // `<=` lets the empty piece after a final comma be read and skipped. "83, +87,x," gives 83 and
  // 87; zero and duplicates are kept.
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    std::string_view piece = text::trim(value.substr(start, comma == std::string_view::npos ? value.npos : comma - start));
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (all_ascii_digits(piece)) {
      if (auto number = read_u32(piece)) marks.push_back(*number);
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return marks;
}

// `state` carries on from call to call. After "@@ -3,4 +10,5 @@" the lines " a", "-b", "+c" become
// 10, removed, 11.
void number_diff_lines(const std::vector<std::string>& lines, DiffNumbering& state, std::vector<DiffLine>& out) {
  for (const auto& line : lines) {
    if (line.size() >= 2 && line.starts_with("@@")) {
      std::size_t plus = line.find('+');
      std::optional<std::uint32_t> number;
      if (plus != std::string::npos) {
        std::size_t end = plus + 1;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        if (end > plus + 1) number = read_u32(std::string_view(line).substr(plus + 1, end - plus - 1));
      }
      // A header without a readable number turns numbering off until a later header has one; the
      // old counter stays but its values are then marked as not numbered.
      state.numbering_on = number.has_value();
      if (number) state.next_number = *number;
      out.push_back({line, false, 0, false});
      continue;
    }
    // A removed line does not exist in the new version, so it must leave the counter alone.
    if (!line.empty() && line.starts_with('-')) {
      out.push_back({line, false, 0, true});
      continue;
    }
    out.push_back({line, state.numbering_on, state.next_number, false});
    ++state.next_number;
  }
}

}  // namespace zenip::book
