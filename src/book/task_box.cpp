// The box of one task item, found by a scan of its line alone.
#include "book/task_box.hpp"

namespace zenip::book {

namespace {

// The offset of the character between the brackets of the item starting at `at`.
std::optional<std::size_t> task_box_at(std::string_view source, std::size_t at) {
  std::size_t end = source.find('\n', at);
  std::string_view line = source.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i < line.size() && (line[i] == '-' || line[i] == '*' || line[i] == '+')) {
    ++i;
  } else {
    std::size_t digits = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i, ++digits;
    if (digits == 0 || digits > 9 || i >= line.size() || (line[i] != '.' && line[i] != ')')) return std::nullopt;
    ++i;
  }
  std::size_t blanks = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i, ++blanks;
  if (blanks == 0 || i + 2 >= line.size() || line[i] != '[') return std::nullopt;
  char mark = line[i + 1];
  if ((mark != ' ' && mark != 'x' && mark != 'X') || line[i + 2] != ']') return std::nullopt;
  return at + i + 1;
}

}  // namespace

std::optional<std::string> set_task_state(std::string_view source, std::uint32_t line, bool done) {
  if (line == 0) return std::nullopt;
  std::size_t at = 0;
  for (std::uint32_t n = 1; n < line; ++n) {
    std::size_t feed = source.find('\n', at);
    if (feed == std::string_view::npos) return std::nullopt;
    at = feed + 1;
  }
  auto box = task_box_at(source, at);
  if (!box) return std::nullopt;
  std::string out(source);
  out[*box] = done ? 'x' : ' ';
  return out;
}

}  // namespace zenip::book
