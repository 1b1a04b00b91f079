/*
 * Finds the fenced blocks of a message body and puts new text into one of them. Both work on the
 * same split into lines, so a block's `open` and `close` fit only the body it was found in. The
 * opening line's indent is taken off inner lines when reading and put before each new line when
 * writing.
 */
#include "server/documents/message_fences.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/text.hpp"

namespace zenip::server {
namespace {

// The lines of a body, split at "\n", each without one trailing "\r".
std::vector<std::string_view> body_lines(std::string_view body) {
  return text::split_lines_without_cr(body);
}

std::size_t indent_width(std::string_view line) {
  std::size_t width = 0;
  while (width < line.size() && (line[width] == ' ' || line[width] == '\t')) ++width;
  return width;
}

bool is_info_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_+#.-").find(c) != std::string_view::npos;
}

// The fence's run and info word when the line opens a fence.
std::optional<std::pair<std::string, std::string>> fence_opening(std::string_view trimmed) {
  if (trimmed.empty() || (trimmed.front() != '`' && trimmed.front() != '~')) return std::nullopt;
  std::size_t run = 0;
  while (run < trimmed.size() && trimmed[run] == trimmed.front()) ++run;
  if (run < 3) return std::nullopt;
  std::string_view rest = text::trim_ascii(trimmed.substr(run));
  std::size_t word = 0;
  while (word < rest.size() && is_info_char(rest[word])) ++word;
  return std::pair{std::string(trimmed.substr(0, run)), std::string(rest.substr(0, word))};
}

// The closing run must repeat the opening's character at least as often, with only whitespace
// after it: three backticks inside a fence of four are text.
bool closes_message_fence(std::string_view trimmed, std::string_view fence) {
  std::size_t run = 0;
  while (run < trimmed.size() && trimmed[run] == fence.front()) ++run;
  return run >= fence.size() && text::trim_ascii(trimmed.substr(run)).empty();
}

// A line indented less than the fence loses only the indent it has, never text.
std::string_view without_indent(std::string_view line, std::size_t width) {
  return line.substr(std::min(width, indent_width(line)));
}

}  // namespace

std::vector<MessageBlock> message_fenced_blocks(std::string_view body) {
  const auto lines = body_lines(body);
  std::vector<MessageBlock> blocks;
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::size_t width = indent_width(lines[at]);
    auto opening = fence_opening(lines[at].substr(width));
    if (!opening) continue;
    // When no line closes the fence, no block is made and the outer loop tries the very next line
    // as an opening. A closed one moves `at` to its closing line, so that line cannot open
    // another.
    for (std::size_t end = at + 1; end < lines.size(); ++end) {
      if (!closes_message_fence(lines[end].substr(indent_width(lines[end])), opening->first)) continue;
      MessageBlock block{opening->second, {}, at, end, std::string(lines[at].substr(0, width))};
      for (std::size_t inner = at + 1; inner < end; ++inner) {
        if (inner > at + 1) block.text += '\n';
        block.text.append(without_indent(lines[inner], width));
      }
      blocks.push_back(std::move(block));
      at = end;
      break;
    }
  }
  return blocks;
}

std::string replace_message_block(std::string_view body, const MessageBlock& block, std::string_view text) {
  const auto lines = body_lines(body);
  std::vector<std::string> out(lines.begin(), lines.begin() + block.open + 1);
  // Empty text leaves the closing line right after the opening one.
  if (!text.empty()) {
    for (auto line : text::split_lines(text, text::LineEnds::every_feed)) out.push_back(block.indent + std::string(line));
  }
  out.insert(out.end(), lines.begin() + block.close, lines.end());
  // The body's lines come without their "\r", so they are joined by "\n" alone.
  std::string joined;
  for (std::size_t at = 0; at < out.size(); ++at) {
    if (at > 0) joined += '\n';
    joined += out[at];
  }
  return joined;
}

}  // namespace zenip::server
