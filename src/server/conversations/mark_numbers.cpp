/*
 * Finds the bracketed numbers in a text and decides whether they follow the conversation's
 * numbering or the author's own. The text is read line by line, with the open fence carried from
 * one line to the next, and each mark is kept as a byte range of the whole text. The ranges come
 * out in ascending order without overlap, which lets the rewrite copy the text between them
 * unchanged.
 */
#include "server/conversations/mark_numbers.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "core/text.hpp"

namespace zenip::server {
namespace {

// For "see [2]" the span is open 4, end 7, number 2.
struct MarkSpan {
  std::size_t open = 0;  // the "["
  std::size_t end = 0;   // just after the "]"
  std::uint32_t number = 0;
};

// The line feed is left out on purpose: lines keep their ends here, and `closes_fence` allows for
// it separately.
bool is_space_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view without_leading_space(std::string_view line) {
  while (!line.empty() && is_space_byte(line.front())) line.remove_prefix(1);
  return line;
}

// The run of backticks or tildes a line opens a fence with; empty when it opens none.
std::string_view fence_run(std::string_view trimmed) {
  if (trimmed.empty() || (trimmed.front() != '`' && trimmed.front() != '~')) return {};
  std::size_t run = 0;
  while (run < trimmed.size() && trimmed[run] == trimmed.front()) ++run;
  // The run itself is returned, since its character and length decide what closes the fence:
  // "````cpp" gives four backticks.
  return run >= 3 ? trimmed.substr(0, run) : std::string_view();
}

// Only blank bytes may follow the run, so "```cpp" inside a fence doesn't close it.
bool closes_fence(std::string_view trimmed, std::string_view fence) {
  if (!trimmed.starts_with(fence)) return false;
  for (char c : trimmed.substr(fence.size())) {
    if (!is_space_byte(c) && c != '\n') return false;
  }
  return true;
}

// The marks of one line outside fences; `offset` is the line's place in the text.
void scan_line(std::string_view line, std::size_t offset, std::vector<MarkSpan>& marks) {
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (c == '\\') {
      // Skips the escaped character too, so "\[2]" yields no mark. After a backslash at the very
      // end `at` passes the line's size, which the loop condition allows for.
      at += 2;
    } else if (c == '`') {
      std::size_t run = 0;
      while (at + run < line.size() && line[at + run] == '`') ++run;
      const std::string ticks(run, '`');
      std::size_t close = line.find(ticks, at + run);
      // The closing run must be exactly as long as the opening one.
      while (close != std::string_view::npos && close + run < line.size() && line[close + run] == '`')
        close = line.find(ticks, close + run + 1);
      // Without a closing run on this line the backticks are plain text and scanning goes on
      // behind them: "a ` b [2]" still yields its mark.
      at = close == std::string_view::npos ? at + run : close + run;
    } else if (c == '[') {
      std::size_t digits = at + 1;
      while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
      if (digits == at + 1 || digits >= line.size() || line[digits] != ']') {
        // Moves on by one byte only, so the inner mark of "[[2]]" is still found.
        ++at;
        continue;
      }
      const std::size_t after = digits + 1;
      const char next = after < line.size() ? line[after] : '\0';
      if (next == '(' || next == '[') {
        at = after;
        continue;
      }
      // A definition only at the start of a line: "[2]: x" is skipped, while "see [2]: x" holds a
      // mark.
      if (next == ':' && without_leading_space(line.substr(0, at)).empty()) {
        at = after;
        continue;
      }
      std::uint32_t number = 0;
      const auto parsed = std::from_chars(line.data() + at + 1, line.data() + digits, number);
      // A number too large for 32 bits fails to parse and is not recorded.
      if (parsed.ec == std::errc()) marks.push_back({offset + at, offset + after, number});
      at = after;
    } else {
      ++at;
    }
  }
}

std::vector<MarkSpan> find_marks(std::string_view text) {
  std::vector<MarkSpan> marks;
  std::string fence;
  std::size_t offset = 0;
  for (auto line : text::split_lines(text, text::LineEnds::kept)) {
    const std::string_view trimmed = without_leading_space(line);
    if (!fence.empty()) {
      if (closes_fence(trimmed, fence)) fence.clear();
    } else if (auto run = fence_run(trimmed); !run.empty()) {
      fence = std::string(run);
    } else {
      scan_line(line, offset, marks);
    }
    // Has to grow by the full line, its end included and fenced lines too, or later spans would
    // point at the wrong bytes.
    offset += line.size();
  }
  return marks;
}

}  // namespace

MarkRewrite rewrite_reply_marks(std::string_view text, std::vector<std::uint32_t> numbers) {
  // Sorted and without repeats, the list serves the binary search, and a position in it is what an
  // author's own number means.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  // With reference 1 present, a [1] fits both ways of counting, so the text is left alone.
  if (numbers.empty() || numbers.front() == 1) return {};
  const auto marks = find_marks(text);
  if (marks.empty()) return {};
  const auto is_reference = [&](std::uint32_t n) { return std::binary_search(numbers.begin(), numbers.end(), n); };
  const std::size_t k = numbers.size();
  if (std::all_of(marks.begin(), marks.end(), [&](const MarkSpan& mark) { return is_reference(mark.number); }))
    return {};
  // With references 4 and 7, "[1] and [2]" passes and becomes "[4] and [7]". One mark outside 1 to
  // k, or one that is a reference, rules the rewrite out.
  const bool own_numbering = std::all_of(marks.begin(), marks.end(), [&](const MarkSpan& mark) {
    return mark.number >= 1 && mark.number <= k && !is_reference(mark.number);
  });
  if (own_numbering) {
    std::string out;
    std::size_t copied = 0;
    for (const auto& mark : marks) {
      out.append(text.substr(copied, mark.open - copied));
      out += fmt::format("[{}]", numbers[mark.number - 1]);
      copied = mark.end;
    }
    out.append(text.substr(copied));
    return {std::move(out), std::nullopt};
  }
  // For references 4 and 7, "[4] and [2]" makes 2 doubtful. A number above k that is no reference,
  // such as [9], draws no notice.
  std::set<std::uint32_t> doubtful;
  for (const auto& mark : marks) {
    if (mark.number >= 1 && mark.number <= k && !is_reference(mark.number)) doubtful.insert(mark.number);
  }
  if (doubtful.empty()) return {};
  std::vector<std::string> notes;
  for (auto n : doubtful) notes.push_back(fmt::format("[{}] points at reference {} of the conversation", n, n));
  std::vector<std::string> references;
  for (auto n : numbers) references.push_back(fmt::format("[{}]", n));
  return {std::nullopt, fmt::format("{}, your references are {}. zenip left the numbers as you wrote them.",
                                    fmt::join(notes, ", "), fmt::join(references, ", "))};
}

}  // namespace zenip::server
