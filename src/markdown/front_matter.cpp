// The front matter reader: finding the block, reading its lines into entries, and
// turning the entries into the page's own fields and its properties.
#include "markdown/front_matter.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>

#include "core/text.hpp"
#include "core/unicode_case.hpp"

namespace zenip::markdown {

namespace {

// trim returns a view into the same bytes, so the pointer distance is the number of leading blanks
// to keep: for "  ab " it is 2, and 2 + 2 keeps "  ab". Blank text returns early because an empty
// view need not point into text.
std::string_view trim_end(std::string_view text) {
  std::string_view inner = text::trim(text);
  if (inner.empty()) return {};
  return text.substr(0, static_cast<std::size_t>(inner.data() - text.data()) + inner.size());
}

std::string_view trim_start(std::string_view text) {
  std::string_view inner = text::trim(text);
  if (inner.empty()) return {};
  return text.substr(static_cast<std::size_t>(inner.data() - text.data()));
}

bool is_blank(std::string_view line) { return text::trim(line).empty(); }

bool starts_indented(std::string_view line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

bool is_quote(char c) { return c == '"' || c == '\''; }

// The form in which keys are compared, so " Title" and "TITLE" both count as "title". Properties
// keep the key as written.
std::string key_word(std::string_view key) { return text::unicode_lower(text::trim(key)); }

// A key line: the key and the text after its colon.
struct KeyLine {
  // The key is a copy because a quoted key may have had its escapes resolved; value_text is a view
  // into the line and is valid only as long as the page text is.
  std::string key;
  std::string_view value_text;
};

// Indented text, comments, list items and blank lines are never key lines.
bool may_be_key_line(std::string_view line) {
  if (line.empty()) return false;
  char first = line[0];
  if (first == ' ' || first == '\t' || first == '#' || first == '-') return false;
  return !is_blank(line);
}

// The line must not be empty, since its first byte is read unchecked; may_be_key_line is asked
// beforehand and rules that out.
std::optional<KeyLine> read_key_line(std::string_view line) {
  if (is_quote(line[0])) {
    auto quoted = parse_quoted_scalar(line, line[0]);
    if (!quoted) return std::nullopt;
    // quoted->second is the offset just past the closing quote. Colons inside the quotes belong to
    // the key, and the one after them needs no blank behind it.
    std::string_view rest = trim_start(line.substr(quoted->second));
    if (!rest.starts_with(':')) return std::nullopt;
    return KeyLine{std::move(quoted->first), rest.substr(1)};
  }
  // The first colon that ends the key is followed by a blank or the line's end, so a
  // key may hold "a:b" and a value may hold an address with a scheme.
  for (std::size_t colon = line.find(':'); colon != std::string_view::npos; colon = line.find(':', colon + 1)) {
    // In "a:b: c:d" the first colon is followed by "b" and is skipped; the second ends the key,
    // which gives "a:b" and the value text " c:d".
    bool ends_key = colon + 1 == line.size() || line[colon + 1] == ' ' || line[colon + 1] == '\t';
    if (!ends_key) continue;
    std::string_view key = text::trim(line.substr(0, colon));
    if (key.empty()) return std::nullopt;
    return KeyLine{std::string(key), line.substr(colon + 1)};
  }
  return std::nullopt;
}

// The first line after `key_line` that does not belong to its entry.
std::size_t continuation_end(const std::vector<std::string_view>& lines, std::size_t key_line) {
  std::size_t at = key_line + 1;
  while (at < lines.size()) {
    std::string_view line = lines[at];
    if (!is_blank(line)) {
      // List items may stand at the same column as their key, so an unindented dash goes on with
      // the entry as well.
      if (starts_indented(line) || line[0] == '-') {
        ++at;
        continue;
      }
      break;
    }
    // Blank lines belong to the entry only when indented text follows them.
    std::size_t next = at;
    while (next < lines.size() && is_blank(lines[next])) ++next;
    // After a blank line an unindented dash no longer counts: only indented text carries the entry
    // across the gap. Otherwise the entry ends at the first of the blank lines.
    if (next < lines.size() && starts_indented(lines[next])) {
      at = next;
      continue;
    }
    break;
  }
  return at;
}

bool is_block_scalar(std::string_view value) {
  return value == "|" || value == ">" || (value.size() > 1 && (value.starts_with("|-") || value.starts_with(">-")));
}

// The first form that fits decides: a list in brackets, a block scalar, text on the key line, and
// last the lines below read as a dashed list. No value means a structure this reader does not
// take; read_front_matter_pairs leaves such an entry out.
std::optional<model::PropertyValue> entry_value(std::string_view value_text,
                                                std::span<const std::string_view> continuation) {
  std::string_view value = text::trim(value_text);
  if (value.starts_with('[')) return parse_flow_list(value_text);
  if (is_block_scalar(value)) {
    std::string joined;
    // "|" keeps the line breaks and ">" folds them into spaces. Each line is trimmed, so
    // indentation inside the block is not kept.
    const char* separator = value[0] == '|' ? "\n" : " ";
    for (std::size_t i = 0; i < continuation.size(); ++i) {
      if (i > 0) joined += separator;
      joined += text::trim(continuation[i]);
    }
    return std::string(text::trim(joined));
  }
  if (!value.empty()) {
    // Quotes are resolved on the key line alone, before the lines below are added: "one" followed
    // by an indented "two" gives "one two".
    std::string folded = parse_yaml_scalar(value);
    for (std::string_view line : continuation) {
      folded += ' ';
      folded += text::trim(line);
    }
    return folded;
  }
  std::vector<std::string_view> items;
  for (std::string_view line : continuation) {
    std::string_view trimmed = text::trim(line);
    if (!trimmed.empty()) items.push_back(trimmed);
  }
  // A key with nothing after it has an empty string as its value, not a missing one, so it still
  // reaches the pairs.
  if (items.empty()) return std::string();
  // One line without a dash is enough to give up the whole entry, so a nested mapping is never
  // half read as a list.
  for (std::string_view item : items) {
    if (!item.starts_with('-')) return std::nullopt;  // a nested mapping or other structure
  }
  return parse_block_list_items(items);
}

// A signed 64-bit decimal integer: an optional sign, then ASCII digits only.
std::optional<std::int64_t> read_order_number(std::string_view text) {
  // from_chars takes a minus but no plus, so the plus is dropped and the minus put back in front
  // of the digits. "+7" gives 7 and "-7" gives -7, while "+-7" fails the digit check.
  std::string digits;
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  } else if (text.starts_with('-')) {
    digits = "-";
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  digits += text;
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Digits alone can still be too large: 9223372036854775808 is one past the 64-bit limit and
  // gives no number.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// Has to agree with the branches in front_matter_fields. A key handled there but absent here would
// let a blank value clear an earlier one, and a list under it would become a property.
constexpr std::array<std::string_view, 7> reserved_keys = {"title",  "order",    "file",       "parent",
                                                           "summary", "progress", "description"};

}  // namespace

FrontMatterSpan find_front_matter(const std::vector<std::string_view>& lines) {
  // The opening marker has to be the very first line. Without a closing marker nothing is found,
  // and the whole text stays body.
  if (lines.size() < 2 || trim_end(lines[0]) != "---") return {};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (closes_front_matter(lines[i])) return {true, i};
  }
  return {};
}

bool closes_front_matter(std::string_view line) {
  // Blanks after the marker are allowed, blanks before it are not, so an indented "---" inside a
  // block scalar does not close the block.
  std::string_view marker = trim_end(line);
  return marker == "---" || marker == "...";
}

// Each entry records its lines as a range from the key line up to, but not including, end. Lines
// that are no key and belong to no entry, such as comments, are stepped over without a trace.
std::vector<FrontMatterEntry> parse_front_matter_entries(const std::vector<std::string_view>& lines) {
  std::vector<FrontMatterEntry> entries;
  std::size_t at = 0;
  while (at < lines.size()) {
    std::optional<KeyLine> key_line;
    if (may_be_key_line(lines[at])) key_line = read_key_line(lines[at]);
    if (!key_line) {
      ++at;
      continue;
    }
    std::size_t next = continuation_end(lines, at);
    std::size_t end = next;
    while (end > at + 1 && is_blank(lines[end - 1])) --end;
    // Without lines below the key the length is 0, and the pointer may then stand just past the
    // last line, which is allowed as long as it is not read.
    std::span<const std::string_view> continuation(lines.data() + at + 1, end - at - 1);
    entries.push_back({std::move(key_line->key), entry_value(key_line->value_text, continuation), at, end});
    // Goes on after the whole entry, so a line that belongs to it is not looked at again as a
    // possible key.
    at = next;
  }
  return entries;
}

std::vector<std::pair<std::string, model::PropertyValue>> read_front_matter_pairs(std::string_view block_text) {
  std::vector<std::string_view> lines = split_lines(block_text);
  for (auto& line : lines) {
    // A carriage return left on the line would hide a bare key: in "title:" the colon would be
    // followed by neither a blank nor the line's end, and the line would be no key line.
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  std::vector<std::pair<std::string, model::PropertyValue>> pairs;
  for (auto& entry : parse_front_matter_entries(lines)) {
    if (entry.value) pairs.emplace_back(std::move(entry.key), std::move(*entry.value));
  }
  return pairs;
}

std::string parse_yaml_scalar(std::string_view text) {
  std::string_view value = text::trim(text);
  if (value.empty()) return {};
  if (is_quote(value[0])) {
    // Text after the closing quote is dropped, so "a" in quotes followed by more words gives just
    // a.
    if (auto quoted = parse_quoted_scalar(value, value[0])) return std::move(quoted->first);
  }
  // Not YAML: " #" starts no comment here, and an unclosed quote stays in the value.
  return std::string(value);
}

// Returns the content with its escapes resolved and the offset just past the closing quote, from
// which the caller reads on. No result means that the text does not begin with the quote or that
// the quote is never closed.
std::optional<std::pair<std::string, std::size_t>> parse_quoted_scalar(std::string_view text, char quote) {
  if (text.empty() || text[0] != quote) return std::nullopt;
  std::string content;
  std::size_t at = 1;
  while (at < text.size()) {
    char c = text[at];
    if (quote == '"') {
      if (c == '\\') {
        if (at + 1 >= text.size()) return std::nullopt;
        char escaped = text[at + 1];
        content += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        at += 2;
        continue;
      }
      if (c == '"') return std::pair{std::move(content), at + 1};
    } else if (c == '\'') {
      // Inside single quotes a doubled quote is one quote character and a backslash is plain text:
      // 'it''s' reads as it's, with offset 7.
      if (at + 1 < text.size() && text[at + 1] == '\'') {
        content += '\'';
        at += 2;
        continue;
      }
      return std::pair{std::move(content), at + 1};
    }
    content += c;
    ++at;
  }
  return std::nullopt;
}

std::vector<std::string> parse_flow_list(std::string_view text) {
  std::string_view rest = text::trim(text);
  while (rest.starts_with('[')) rest.remove_prefix(1);
  if (rest.ends_with(']')) rest.remove_suffix(1);
  rest = trim_start(rest);
  std::vector<std::string> items;
  while (!rest.empty()) {
    // A quoted item is read before any comma is looked for, so [a, "b, c", d] gives three items,
    // the second being "b, c".
    if (is_quote(rest[0])) {
      auto quoted = parse_quoted_scalar(rest, rest[0]);
      if (!quoted) {
        items.emplace_back(rest);  // an unclosed quote keeps the rest whole
        break;
      }
      if (!quoted->first.empty()) items.push_back(std::move(quoted->first));
      rest = rest.substr(quoted->second);
    } else {
      std::size_t comma = rest.find(',');
      std::string_view item = text::trim(rest.substr(0, comma));
      if (!item.empty()) items.emplace_back(item);
      // The comma stays at the front of rest and is removed by the step after both branches. That
      // step also consumes a comma with nothing before it, so the text shrinks on every round and
      // the loop ends.
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
    }
    rest = trim_start(rest);
    if (rest.starts_with(',')) rest = trim_start(rest.substr(1));
  }
  return items;
}

std::vector<std::string> parse_block_list_items(const std::vector<std::string_view>& lines) {
  std::vector<std::string> items;
  for (std::string_view line : lines) {
    if (line.empty()) continue;
    // The first byte is dropped unchecked as the dash, so lines have to come trimmed and dashed,
    // as entry_value passes them. Items that are blank after it are left out.
    std::string item = parse_yaml_scalar(line.substr(1));
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

std::string front_matter_key_word(std::string_view key) { return key_word(key); }

// Does not trim: " 7" gives no number, which is why front_matter_fields trims before it reads the
// order.
std::optional<std::int64_t> parse_order_number(std::string_view text) { return read_order_number(text); }

namespace {

// Expects a word already made by key_word; a key as written, such as "Title", would not match.
bool is_reserved_key_word(std::string_view word) {
  return std::find(std::begin(reserved_keys), std::end(reserved_keys), word) != std::end(reserved_keys);
}

}  // namespace

bool is_reserved_front_matter_key(std::string_view key) { return is_reserved_key_word(key_word(key)); }

// No value means neither yes nor no, so a caller can tell an unknown word from a plain no.
std::optional<bool> parse_yes_no(std::string_view text) {
  std::string word = text::unicode_lower(text::trim(text));
  if (word == "yes" || word == "on" || word == "true") return true;
  if (word == "no" || word == "off" || word == "false") return false;
  return std::nullopt;
}

// Entries are applied in document order and the last one wins. "summary" and "description" fill
// the same field, so the later of the two stays. Keys that are not reserved are collected as
// properties, duplicates included.
FrontMatter front_matter_fields(std::string_view block_text) {
  FrontMatter fields;
  for (auto& [key, value] : read_front_matter_pairs(block_text)) {
    std::string word = key_word(key);
    bool reserved = is_reserved_key_word(word);  // the word made once, not again for the check
    const auto* text_value = std::get_if<std::string>(&value);
    // The value is a list here. Under a page key it is dropped, since those fields take text;
    // under any other key it becomes a property.
    if (!text_value) {
      if (!reserved) fields.properties.emplace_back(std::move(key), std::move(value));
      continue;
    }
    // A blank page key does not clear what an earlier entry set.
    if (reserved && text::trim(*text_value).empty()) continue;
    if (word == "file") {
      fields.file = std::string(text::trim(*text_value));
    } else if (word == "title") {
      fields.title = *text_value;
    } else if (word == "order") {
      // An order that can't be read unsets an earlier one: "order: 3" followed by "order: x"
      // leaves no order.
      fields.order = read_order_number(text::trim(*text_value));
    } else if (word == "parent") {
      fields.parent = *text_value;
    } else if (word == "summary" || word == "description") {
      fields.summary = *text_value;
    } else if (word == "progress") {
      fields.progress = parse_yes_no(*text_value);
    } else {
      fields.properties.emplace_back(std::move(key), std::move(value));
    }
  }
  return fields;
}

SplitPage split_front_matter(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  FrontMatterSpan span = find_front_matter(lines);
  SplitPage page;
  if (!span.found) {
    page.body = std::string(text);
    return page;
  }
  // The lines are views into `text`: the block and the body are its own bytes.
  auto offset = [&](std::string_view line) { return static_cast<std::size_t>(line.data() - text.data()); };
  // closing_line is at least 1 once a block is found, so lines[1] exists; in an empty block it is
  // the closing marker itself.
  std::size_t block_begin = offset(lines[1]);
  std::size_t block_end = offset(lines[span.closing_line]);
  // The 1 taken off drops the newline before the closing marker. In "---\ntitle: A\n---\nBody" the
  // block begins at 4 and the marker at 13, which leaves the 8 bytes of "title: A". An empty block
  // has both at 4, and the length would wrap below zero, hence the test.
  page.block_text = span.closing_line > 1 ? std::string(text.substr(block_begin, block_end - 1 - block_begin)) : "";
  // When the closing marker is the last line there is nothing to take an offset from, and the body
  // stays empty.
  if (span.closing_line + 1 < lines.size()) page.body = std::string(text.substr(offset(lines[span.closing_line + 1])));
  page.front_matter = front_matter_fields(page.block_text);
  page.has_front_matter = true;
  return page;
}

// Finds the block by the same rules as find_front_matter but reads no further than the closing
// marker and builds no list of lines. A change to what opens or closes a block has to be made in
// both.
std::optional<FrontMatterPlace> front_matter_place(std::string_view text) {
  std::size_t first_end = text.find('\n');
  if (first_end == std::string_view::npos || trim_end(text.substr(0, first_end)) != "---") return std::nullopt;
  const std::size_t begin = first_end + 1;
  for (std::size_t at = begin;;) {
    const std::size_t end = text.find('\n', at);
    const std::string_view marker = trim_end(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (marker == "---" || marker == "...")
      return FrontMatterPlace{text.substr(begin, at - begin), end == std::string_view::npos ? text.size() : end + 1};
    // The text ended without a closing marker, so the opening one is ordinary text.
    if (end == std::string_view::npos) return std::nullopt;
    at = end + 1;
  }
}

std::optional<std::string> front_matter_file(std::string_view text) {
  auto block = front_matter_block(text);
  if (!block) return std::nullopt;
  // A key reads as "file" only when its letters stand together in any case, or when a
  // quoted key's escapes join them.
  bool may_name = block->find('\\') != std::string_view::npos;
  // A quick look that spares most of the work for a block that can't name a file. A hit may still
  // be chance, such as "profile: x", so the real answer comes from the full reading below.
  for (std::size_t at = 0; !may_name && at + 4 <= block->size(); ++at) {
    may_name = text::equals_ascii_caseless(block->substr(at, 4), "file");
  }
  if (!may_name) return std::nullopt;
  auto file = front_matter_fields(*block).file;
  if (file && file->empty()) return std::nullopt;
  return file;
}

// The block as a view into text, without the newline before the closing marker, like block_text in
// split_front_matter. An empty block gives an empty view, which differs from no result, meaning no
// front matter.
std::optional<std::string_view> front_matter_block(std::string_view text) {
  auto place = front_matter_place(text);
  if (!place) return std::nullopt;
  return place->lines.empty() ? std::string_view() : place->lines.substr(0, place->lines.size() - 1);
}

}  // namespace zenip::markdown
