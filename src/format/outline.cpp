/*
 * Gives the readers their numbered lines, their keyword test and their way of adding nodes.
 * diagram_lines numbers the lines first and then drops the front matter, so the numbers still
 * refer to the whole text. add_node keeps a node list and its index in step, and both must be
 * passed together on every call.
 */
#include "format/outline.hpp"

#include "core/text.hpp"
#include "format/chars.hpp"

namespace zenip::format {

std::vector<SourceLine> split_lines(std::string_view text) {
  std::vector<SourceLine> lines;
  std::uint32_t number = 0;
  for (auto line : text::split_lines(text, text::LineEnds::final_feed_ends)) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({line, ++number});
  }
  return lines;
}

std::size_t front_matter_lines(std::string_view text) {
  if (!text.starts_with("---\n")) return 0;
  auto close = text.find("\n---", 4);
  // An opening that is never closed counts as no front matter, so the whole text is read.
  if (close == std::string_view::npos) return 0;
  // Lines up to the one the closing dashes stand on: one per line feed up to and
  // including the one before them, plus the first line.
  std::size_t count = 1;
  // For "---\na: 1\n---\n" the close is found at byte 8; the feeds at 3 and 8 add two to the first
  // line, giving 3.
  for (std::size_t i = 0; i <= close; ++i) {
    if (text[i] == '\n') ++count;
  }
  return count;
}

std::vector<SourceLine> diagram_lines(std::string_view text) {
  auto lines = split_lines(text);
  // The bound keeps the erase below within the list.
  auto skip = std::min(front_matter_lines(text), lines.size());
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(skip));
  return lines;
}

std::string_view cut_comment(std::string_view line) { return line.substr(0, line.find("%%")); }

std::optional<std::string_view> match_keyword(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return std::nullopt;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    auto lower = [](char c) { return text::ascii_lower(c); };
    if (lower(text[i]) != lower(keyword[i])) return std::nullopt;
  }
  auto rest = text.substr(keyword.size());
  if (!rest.empty()) {
    // Rejects longer words: `par` does not match `participant`, because `i` follows it.
    char32_t next = first_char(rest);
    if (next == U'_' || is_alphanumeric(next)) return std::nullopt;
  }
  return rest;
}

std::size_t add_node(std::vector<model::OutlineNode>& nodes, NodeIndex& index, std::string_view key,
                     std::optional<std::string_view> label, std::optional<std::string_view> group,
                     std::uint32_t line) {
  auto found = index.find(std::string(key));
  if (found != index.end()) {
    // A mention without a label leaves an earlier alias alone.
    if (label) nodes[found->second].label = std::string(*label);
    return found->second;
  }
  model::OutlineNode node;
  node.key = std::string(key);
  node.label = std::string(label ? *label : key);
  if (group) node.group = std::string(*group);
  node.start_line = line;
  node.end_line = line;
  nodes.push_back(std::move(node));
  // The position is that of the node just appended. Adding to or removing from `nodes` elsewhere
  // while the index is in use would make its positions wrong.
  index.emplace(std::string(key), nodes.size() - 1);
  return nodes.size() - 1;
}

model::Diagnostic error_at(std::string message, std::uint32_t line) {
  return {model::Severity::error, std::move(message), line};
}

std::string_view strip_trailing(std::string_view text, char c) {
  while (text.ends_with(c)) text.remove_suffix(1);
  return text;
}

}  // namespace zenip::format
