#include "questions/fenced_blocks.hpp"

#include <optional>

#include "core/text.hpp"

namespace zenip::questions {

namespace {

// The text without the Unicode white space it starts with.
std::string_view trim_start(std::string_view line) {
  while (const std::size_t length = text::white_space_length(line)) line.remove_prefix(length);
  return line;
}

struct MarkdownFence {
  char mark = '`';
  std::size_t length = 0;
};

bool is_info_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '+' || c == '#' || c == '.' || c == '-';
}

// The fence a line opens and its info word; none when it opens none.
std::optional<std::pair<MarkdownFence, std::string>> opening_fence(std::string_view line) {
  std::string_view trimmed = trim_start(line);
  if (trimmed.empty() || (trimmed.front() != '`' && trimmed.front() != '~')) return std::nullopt;
  MarkdownFence fence{trimmed.front(), 0};
  while (fence.length < trimmed.size() && trimmed[fence.length] == fence.mark) ++fence.length;
  if (fence.length < 3) return std::nullopt;
  std::string_view rest = trim_start(trimmed.substr(fence.length));
  std::size_t end = 0;
  while (end < rest.size() && is_info_char(rest[end])) ++end;
  std::string_view word = rest.substr(0, end);
  std::string_view after = rest.substr(end);
  // An info word ends at white space; a "`" in a backtick fence's info makes no fence.
  if (!after.empty() && after.front() != ' ' && after.front() != '\t' && after.front() != '\r') return std::nullopt;
  if (fence.mark == '`' && rest.find('`') != std::string_view::npos) return std::nullopt;
  return std::make_pair(fence, std::string(word));
}

bool closes_fence(std::string_view line, const MarkdownFence& fence) {
  std::string_view trimmed = trim_start(line);
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r')) {
    trimmed.remove_suffix(1);
  }
  if (trimmed.size() < fence.length) return false;
  for (char c : trimmed) {
    if (c != fence.mark) return false;
  }
  return true;
}

}  // namespace

std::vector<FencedBlock> find_fenced_blocks(std::string_view text) {
  std::vector<FencedBlock> blocks;
  // The fence the text is inside; a length of zero while outside every fence (an
  // opening fence is at least three marks long).
  MarkdownFence open{.length = 0};
  FencedBlock current;
  std::uint32_t number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    ++number;
    std::string_view bare = line;
    if (bare.ends_with('\n')) bare.remove_suffix(1);
    if (open.length > 0) {
      if (closes_fence(bare, open)) {
        current.last = number;
        blocks.push_back(std::move(current));
        current = {};
        open = {.length = 0};
      } else {
        current.text += line;
      }
      continue;
    }
    if (auto opening = opening_fence(bare)) {
      open = opening->first;
      current.info = std::move(opening->second);
      current.first = number;
    }
  }
  return blocks;
}

std::string block_body(const FencedBlock& block) {
  std::string body;
  body.reserve(block.text.size());
  for (std::size_t i = 0; i < block.text.size(); ++i) {
    const char c = block.text[i];
    if (c == '\r' && i + 1 < block.text.size() && block.text[i + 1] == '\n') continue;
    body += c;
  }
  if (body.ends_with('\n')) body.pop_back();
  return body;
}

}  // namespace zenip::questions
