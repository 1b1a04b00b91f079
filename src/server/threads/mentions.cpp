/*
 * Walks a text line by line, drops fenced blocks and quote lines, blanks inline code in what is
 * left and tests each remaining "@" against the candidate names. Only the fence state passes from
 * one line to the next, so a code span cannot reach over a line break. The sorted list holds
 * pointers into the caller's names, which must stay unchanged during the call.
 */
#include "server/threads/mentions.hpp"

#include <algorithm>
#include <optional>

#include "format/chars.hpp"

namespace zenip::server {

namespace {

// The character that ends at `end` (exclusive) in UTF-8; U+FFFD for a broken sequence.
char32_t char_before(std::string_view text, std::size_t end) {
  // Steps back over continuation bytes, four bytes at most, so that the whole character is decoded
  // and not just its last byte: before the "@" in "é@" it passes A9 and stops at C3.
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
  }
  std::u32string decoded = format::decode_chars(text.substr(start, end - start));
  return decoded.empty() ? U'\uFFFD' : decoded.back();
}

bool is_name_char(char32_t c) { return format::is_alphanumeric(c) || c == U'-' || c == U'_'; }

// A fence line's text without its leading white space.
std::string_view fence_text(std::string_view line) { return format::trim_start(line); }

bool opens_fence(std::string_view trimmed) {
  return trimmed.size() >= 3 && (trimmed.starts_with("```") || trimmed.starts_with("~~~"));
}

void scan_line(std::string_view line, const std::vector<const std::string*>& sorted,
               std::vector<std::string>& found) {
  for (std::size_t at = line.find('@'); at != std::string_view::npos; at = line.find('@', at + 1)) {
    if (at > 0) {
      char32_t before = char_before(line, at);
      if (is_name_char(before) || before == U'@') continue;
    }
    std::string_view rest = line.substr(at + 1);
    for (const std::string* name : sorted) {
      if (name->empty() || !rest.starts_with(*name)) continue;
      std::string_view after = rest.substr(name->size());
      // A name that runs on is no match, but shorter ones still get their try: "@alex-25" fails
      // alex-2 at the "5", then alex at the "-".
      if (!after.empty() && is_name_char(format::first_char(after))) continue;
      if (std::find(found.begin(), found.end(), *name) == found.end()) found.push_back(*name);
      // Stops even when the name was found before, so a shorter name cannot claim the same "@".
      break;
    }
  }
}

}  // namespace

std::string strip_code_spans(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  while (!line.empty()) {
    std::size_t tick = line.find('`');
    if (tick == std::string_view::npos) {
      out += line;
      break;
    }
    out += line.substr(0, tick);
    std::size_t run = tick;
    while (run < line.size() && line[run] == '`') ++run;
    const std::string_view ticks = line.substr(tick, run - tick);
    std::size_t close = line.find(ticks, run);
    if (close == std::string_view::npos) {
      out += line.substr(tick);
      break;
    }
    // The space keeps the neighbours apart: "a`x`@alex" becomes "a @alex", which mentions alex,
    // where "a@alex" would not.
    out += ' ';
    line.remove_prefix(close + ticks.size());
  }
  return out;
}

std::vector<std::string> find_mentions(std::string_view text, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  if (names.empty()) return found;
  std::vector<const std::string*> sorted;
  sorted.reserve(names.size());
  for (const auto& name : names) sorted.push_back(&name);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::string* a, const std::string* b) { return a->size() > b->size(); });

  std::optional<std::string> fence;  // the first three characters of the opening line
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
    std::string_view trimmed = fence_text(line);
    if (fence) {
      // Three characters decide, so "~~~" does not end a "```" block; an unclosed fence hides the
      // rest.
      if (trimmed.size() >= 3 && trimmed.substr(0, 3) == *fence) fence.reset();
      continue;
    }
    if (opens_fence(trimmed)) {
      fence = std::string(trimmed.substr(0, 3));
      continue;
    }
    if (trimmed.starts_with('>')) continue;
    scan_line(strip_code_spans(line), sorted, found);
  }
  return found;
}

}  // namespace zenip::server
