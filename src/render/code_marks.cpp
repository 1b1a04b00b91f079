// Fenced code blocks with their line options, mark lists and diff numbering.
#include "render/code_marks.hpp"

#include <charconv>
#include <optional>

#include "core/text.hpp"

namespace zenip::render {

namespace {

// An empty text gives false, so a missing number is not taken for a valid one.
bool all_ascii_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The whole text must be one number that fits: 4294967295 is read, while 4294967296, `12a` and an
// empty text give none.
std::optional<std::uint32_t> read_u32(std::string_view digits) {
  std::uint32_t number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// The byte length of the UTF-8 character at `at` (1 for a stray byte).
std::size_t character_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // A character cut off by the end of the text counts only the bytes that are there, so no caller
  // steps past the end.
  return std::min(length, text.size() - at);
}

// The length of the white-space character at `at`, 0 when there is none.
std::size_t white_space_length(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  std::size_t length = character_length(text, at);
  if (length == 1) {  // ASCII (or a stray byte): no table to look in
    const char c = text[at];
    return c == ' ' || (c >= '\t' && c <= '\r') ? 1 : 0;
  }
  // Longer characters are white space when `text::trim` removes them, which keeps this in step
  // with the trimming done elsewhere here.
  return text::trim(text.substr(at, length)).empty() ? length : 0;
}

// Where the first white-space character at or after `from` starts; the size when none.
std::size_t next_white_space(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size(); at += character_length(text, at)) {
    if (white_space_length(text, at) > 0) return at;
  }
  return text.size();
}

std::size_t skip_white_space(std::string_view text, std::size_t from) {
  while (std::size_t length = white_space_length(text, from)) from += length;
  return from;
}

// The lines of a text: split at "\n", a "\r" before it dropped; a final "\n" starts no line.
std::vector<std::string_view> fence_text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    // Without a "\n" after it the "\r" stays: `a\r\nb\r` gives `a` and `b\r`.
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

struct Fence {
  char mark = '`';
  std::size_t length = 0;
  std::size_t indent = 0;   // bytes of white space before it
  std::string_view rest;    // the line after the run
};

// Takes a run of three or more equal marks after any amount of white space. For two spaces, three
// backticks and `cpp`, `indent` is 2, `length` 3 and `rest` is `cpp`, a view into `line`.
std::optional<Fence> fence_of(std::string_view line) {
  Fence fence;
  fence.indent = skip_white_space(line, 0);
  std::string_view body = line.substr(fence.indent);
  if (body.empty() || (body[0] != '`' && body[0] != '~')) return std::nullopt;
  fence.mark = body[0];
  while (fence.length < body.size() && body[fence.length] == fence.mark) ++fence.length;
  if (fence.length < 3) return std::nullopt;
  fence.rest = body.substr(fence.length);
  return fence;
}

// A shorter run, the other mark or a run with words after it stays content, so a block opened with
// four backticks can show one fenced with three.
bool closes(std::string_view line, const Fence& opening) {
  if (text::trim(line).empty()) return false;
  auto fence = fence_of(line);
  return fence && fence->mark == opening.mark && fence->length >= opening.length && text::trim(fence->rest).empty();
}

// The number of the first line a `source` value names, or none.
std::optional<std::uint32_t> source_start(std::string_view value) {
  // `a.cpp#L12-L20` gives 12. Once `#L` is found the colon form is not tried, even when no digit
  // follows.
  if (auto at = value.find("#L"); at != std::string_view::npos) return leading_number(value.substr(at + 2));
  // The last colon counts, so colons earlier in a path do no harm.
  auto colon = value.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view range = value.substr(colon + 1);
  bool reads = false;
  if (auto hyphen = range.find('-'); hyphen == std::string_view::npos) {
    reads = all_ascii_digits(range);
  } else {
    std::string_view first = range.substr(0, hyphen);
    std::string_view second = range.substr(hyphen + 1);
    while (second.starts_with('L')) second.remove_prefix(1);
    // Either side may be empty: `a.cpp:5-` gives 5, while `a.cpp:-9` passes this test but has no
    // leading number and gives none.
    reads = (first.empty() || all_ascii_digits(first)) && (second.empty() || all_ascii_digits(second));
  }
  return reads ? leading_number(range) : std::nullopt;
}

std::optional<CodeNote> read_note(std::string_view value) {
  value = text::trim(value);
  std::size_t space = next_white_space(value, 0);
  if (space == value.size()) return std::nullopt;
  std::string_view word = value.substr(0, space);
  std::string_view rest = value.substr(space + white_space_length(value, space));
  auto colon = rest.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  auto line = parse_u32_text(word);
  if (!line || text::trim(word) != word) return std::nullopt;
  return CodeNote{*line, std::string(text::trim(rest.substr(0, colon))), std::string(text::trim(rest.substr(colon + 2)))};
}

// Repeated `marks` and `note` options add up, while the last `source` wins. Unknown keys and words
// and unreadable notes are passed over.
void apply_options(CodeBlock& block, const FenceOptions& options) {
  for (const auto& [key, value] : options.options) {
    if (key == "marks") {
      for (auto mark : parse_mark_list(value)) block.marks.push_back(mark);
    } else if (key == "source") {
      block.start = source_start(value).value_or(1);
    } else if (key == "note") {
      if (auto note = read_note(value)) block.notes.push_back(std::move(*note));
    }
  }
  for (const auto& word : options.words) {
    if (word == "diff") block.diff = true;
  }
}

}  // namespace

// Reads the digits at the start and ignores what follows, so `12-20` gives 12. No digits, or a
// number too large for 32 bits, gives none.
std::optional<std::uint32_t> leading_number(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  return read_u32(text.substr(0, digits));
}

// Allows white space around the number and one plus sign before it: ` +7 ` gives 7, but `+ 7` and
// `-7` give none.
std::optional<std::uint32_t> parse_u32_text(std::string_view text) {
  std::string_view piece = text::trim(text);
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (!all_ascii_digits(piece)) return std::nullopt;
  return read_u32(piece);
}

// Pieces that are not a plain number are skipped, ranges too: `1, 3,,4-6` gives 1 and 3. Order and
// duplicates are kept.
std::vector<std::uint32_t> parse_mark_list(std::string_view value) {
  std::vector<std::uint32_t> marks;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    std::string_view piece = value.substr(start, comma == std::string_view::npos ? value.npos : comma - start);
    if (auto number = parse_u32_text(piece)) marks.push_back(*number);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return marks;
}

std::vector<std::string> dedent_lines(const std::vector<std::string>& lines, std::size_t indent) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    // A line indented less than the fence loses just its own white space, never text. With an
    // indent of 2, four leading spaces become two and one becomes none.
    std::size_t cut = std::min(skip_white_space(line, 0), indent);
    out.push_back(line.substr(cut));
  }
  return out;
}

// Splits at white space into bare words and `key=value` options: `diff note="3 a: b"` gives the
// word `diff` and the option `note` with the value `3 a: b`.
FenceOptions parse_fence_options(std::string_view text) {
  FenceOptions result;
  std::size_t at = 0;
  while (true) {
    at = skip_white_space(text, at);
    if (at >= text.size()) break;
    std::size_t end = next_white_space(text, at);
    std::string_view token = text.substr(at, end - at);
    auto equals = token.find('=');
    if (equals == std::string_view::npos) {
      result.words.emplace_back(token);
      at = end;
      continue;
    }
    std::string key(token.substr(0, equals));
    std::size_t value_start = at + equals + 1;
    char quote = value_start < text.size() ? text[value_start] : '\0';
    if (quote == '"' || quote == '\'') {
      // Searched in the whole text and not in `token`, which ends at the first white space
      // although a quoted value may go on past it.
      std::size_t close = text.find(quote, value_start + 1);
      if (close == std::string_view::npos) {
        // An unclosed quote takes all that is left as its value, so no options can follow it.
        result.options.emplace_back(std::move(key), std::string(text.substr(value_start + 1)));
        break;
      }
      result.options.emplace_back(std::move(key), std::string(text.substr(value_start + 1, close - value_start - 1)));
      at = close + 1;
      continue;
    }
    result.options.emplace_back(std::move(key), std::string(text.substr(value_start, end - value_start)));
    at = end;
  }
  return result;
}

std::vector<CodeBlock> read_code_marks(std::string_view markdown) {
  std::vector<CodeBlock> blocks;
  const std::vector<std::string_view> lines = fence_text_lines(markdown);
  std::size_t index = 0;
  while (index < lines.size()) {
    auto fence = fence_of(lines[index]);
    if (!fence) {
      ++index;
      continue;
    }
    CodeBlock block;
    block.line = static_cast<std::uint32_t>(index + 1);
    std::string_view info = text::trim(fence->rest);
    // The first word is the language whatever it looks like: an info text of just `marks=3` sets
    // `lang` and no marks.
    std::size_t word_end = next_white_space(info, 0);
    block.lang = std::string(info.substr(0, word_end));
    std::vector<std::string> content;
    std::size_t next = index + 1;
    while (next < lines.size() && !closes(lines[next], *fence)) content.emplace_back(lines[next++]);
    block.lines = dedent_lines(content, fence->indent);
    apply_options(block, parse_fence_options(info.substr(word_end)));
    blocks.push_back(std::move(block));
    // Steps over the closing fence, which would otherwise open a new block. An unclosed block has
    // taken every line left, so the loop ends.
    index = next + 1;
  }
  return blocks;
}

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
      // A header without a readable number after its first plus turns numbering off until a later
      // header gives one.
      state.numbering_on = number.has_value();
      if (number) state.next_number = *number;
      out.push_back({line, false, 0, false});
      continue;
    }
    // Removed lines are not in the new text, so they leave the count where it is.
    if (!line.empty() && line.starts_with('-')) {
      out.push_back({line, false, 0, true});
      continue;
    }
    out.push_back({line, state.numbering_on, state.next_number, false});
    ++state.next_number;
  }
}

}  // namespace zenip::render
