/*
 * Works on plain values without touching server state: it cuts a page's source into lines, maps
 * blocks back to those lines, and flattens, searches or quotes what it is given.
 */
#include "server/documents/page_text.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace zenip::server {

// The views point into `text`, which must outlive them.
std::vector<std::string_view> lines_with_ends(std::string_view text) {
  return text::split_lines(text, text::LineEnds::kept);
}

std::map<std::string, json::value> block_texts(std::span<const model::PageBlock> blocks,
                                               std::span<const std::string_view> lines) {
  std::map<std::string, json::value> texts;
  const std::size_t count = lines.size();
  for (const auto& block : blocks) {
    // Turns lines counted from 1 into a half-open index range: start 2 and end 3 give first 1 and
    // last 3, so lines[1] and lines[2] are joined. A start of 0 counts as the first line. A start
    // past the text, or an end before the start, gives an empty range, and the block still gets an
    // entry with empty text.
    std::size_t first = block.start_line == 0 ? 0 : std::min<std::size_t>(block.start_line - 1, count);
    std::size_t last = std::min<std::size_t>(std::max<std::size_t>(block.end_line, first), count);
    std::string text;
    for (std::size_t i = first; i < last; ++i) text += lines[i];
    texts[block.key] = json::value(std::move(text));
  }
  return texts;
}

std::vector<model::TaskItem> task_items(std::span<const model::Checklist> checklists) {
  std::vector<model::TaskItem> items;
  for (const auto& checklist : checklists) items.insert(items.end(), checklist.items.begin(), checklist.items.end());
  return items;
}

std::optional<std::pair<std::string, std::string>> entry_by_name(
    std::span<const std::pair<std::string, std::string>> entries, std::string_view name) {
  for (const auto& entry : entries) {
    if (entry.first == name) return entry;
  }
  return std::nullopt;
}

// For example, "a*b", an empty line and "c" become "> a\*b", ">" and "> c". A carriage return
// before the line break is dropped. Blank text gives a single ">", as the loop adds a line before
// it looks for the end.
std::vector<std::string> quote_lines(std::string_view text) {
  std::vector<std::string> quoted;
  std::string_view rest = text::trim(text);
  for (;;) {
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string escaped;
    for (char c : line) {
      if (std::string_view("#*<>[\\]_`|").find(c) != std::string_view::npos) escaped += '\\';
      escaped += c;
    }
    quoted.push_back(escaped.empty() ? ">" : "> " + escaped);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return quoted;
}

}  // namespace zenip::server
