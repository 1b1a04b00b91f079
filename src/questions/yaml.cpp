/*
 * Reads indented text into a tree by recursive descent over its lines. The text is first split
 * into trimmed lines with their indentation; then maps, lists and scalars call each other, sharing
 * one position that only moves forward. Each reader stops at the first line that does not fit its
 * own indentation and leaves it to its caller, and what no reader took is reported at the end. The
 * lines are views into the caller's text, while the tree holds copies and may outlive it.
 */
#include "questions/yaml.hpp"

#include <algorithm>
#include <optional>

#include "markdown/front_matter.hpp"
#include "core/text.hpp"

namespace zenip::questions {

namespace {

struct YamlLine {
  std::string_view text;  // trimmed
  std::size_t indent = 0;
};

// Blank and comment lines stay in the list, because an index in it is also the line number from 0.
// A final line feed adds no empty line.
std::vector<YamlLine> split_yaml_lines(std::string_view text) {
  std::vector<YamlLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end != std::string_view::npos && raw.ends_with('\r')) raw.remove_suffix(1);
    std::string_view trimmed = text::trim(raw);
    lines.push_back({trimmed, trimmed.empty() ? 0 : static_cast<std::size_t>(trimmed.data() - raw.data())});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

bool is_content_line(const YamlLine& line) { return !line.text.empty() && line.text[0] != '#'; }

// "-5" and "-a" are no items: the dash needs a space after it or the line's end.
bool is_list_item_text(std::string_view text) { return text == "-" || text.starts_with("- "); }

bool is_key_char(char32_t c) {
  return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.' || c == '_' || text::is_letter_or_digit(c);
}

struct KeySplit {
  std::string_view key;
  std::string_view value;  // trimmed
};

std::optional<KeySplit> split_key_line(std::string_view text) {
  // A text that opens like a flow list, a quoted text or a comment is no key line, so the item `-
  // "a: b"` stays one scalar.
  if (text.empty() || std::string_view("[{\"#'").find(text[0]) != std::string_view::npos) return std::nullopt;
  KeySplit split;
  if (std::size_t colon = text.find(": "); colon != std::string_view::npos) {
    split = {text.substr(0, colon), text::trim(text.substr(colon + 1))};
  } else if (text.ends_with(':')) {
    split = {text.substr(0, text.size() - 1), {}};
  } else {
    return std::nullopt;
  }
  if (split.key.empty() || split.key[0] == '-') return std::nullopt;
  // One character outside the key set makes the whole text plain: "really? yes: no" is no key line
  // because of its "?".
  for (std::size_t at = 0; at < split.key.size();) {
    char32_t c = 0;
    at += text::utf8_char(split.key.substr(at), c);
    if (!is_key_char(c)) return std::nullopt;
  }
  return split;
}

// The right end of a text trimmed of Unicode white space.
std::string_view trim_end(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return {};
  // The pointer difference is the white space at the start, which stays; it needs trim to give a
  // view into the same text.
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

// "|" or ">" followed by nothing but "+", "-" and white space.
bool is_block_scalar_head(std::string_view v) {
  if (v.empty() || (v[0] != '|' && v[0] != '>')) return false;
  for (std::size_t at = 1; at < v.size();) {
    char32_t c = 0;
    at += text::utf8_char(v.substr(at), c);
    if (c != '+' && c != '-' && !text::is_white_space(c)) return false;
  }
  return true;
}

class YamlReader {
 public:
  explicit YamlReader(std::string_view text) : lines_(split_yaml_lines(text)) {}

  YamlDocument read() {
    std::size_t first = next_content();
    if (first != none) {
      // The first content line sets the root's indentation, so a text indented as a whole reads as
      // well.
      doc_.root = read_node(lines_[first].indent);
      for (std::size_t at = position_; at < lines_.size(); ++at) {
        if (is_content_line(lines_[at])) report(at, "this line does not fit the indentation above it");
      }
    }
    // A member is not moved out by a plain return. The reader is spent after this, so read() is
    // for one call.
    return std::move(doc_);
  }

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  std::size_t next_content() const {
    for (std::size_t at = position_; at < lines_.size(); ++at) {
      if (is_content_line(lines_[at])) return at;
    }
    return none;
  }

  void report(std::size_t line, std::string message) {
    doc_.diagnostics.push_back({model::Severity::error, std::move(message), static_cast<std::uint32_t>(line + 1)});
  }

  // `indent` must be that of the next content line, as the callers pass it; the list or map then
  // takes at least that line.
  YamlNode read_node(std::size_t indent) {
    std::size_t at = next_content();
    if (at == none) return {};
    if (is_list_item_text(lines_[at].text)) return {read_list(indent)};
    return {read_map(indent)};
  }

  YamlMap read_map(std::size_t indent) {
    YamlMap map;
    for (;;) {
      std::size_t at = next_content();
      if (at == none || lines_[at].indent != indent || is_list_item_text(lines_[at].text)) break;
      // The line counts as taken before it is split, so a bad one is reported once and the map
      // goes on below it.
      position_ = at + 1;
      auto split = split_key_line(lines_[at].text);
      if (!split) {
        report(at, "a line here is `key: value`");
        continue;
      }
      YamlEntry entry{std::string(split->key), {}, at, 0, indent};
      if (!split->value.empty()) {
        entry.value = read_scalar(split->value, at, indent);
      } else if (std::size_t next = next_content(); next != none) {
        // Any deeper indentation will do for a nested value. A list may also stand at the key's
        // own indentation; other lines there are the map's next keys, and the value stays empty.
        if (lines_[next].indent > indent) {
          entry.value = read_node(lines_[next].indent);
        } else if (lines_[next].indent == indent && is_list_item_text(lines_[next].text)) {
          entry.value = {read_list(indent)};
        }
      }
      // Blank lines after the value are not in the range, since the position moves past taken
      // lines only.
      entry.end = std::max(position_, at + 1);
      map.push_back(std::move(entry));
    }
    return map;
  }

  YamlList read_list(std::size_t indent) {
    YamlList list;
    for (;;) {
      std::size_t at = next_content();
      if (at == none || lines_[at].indent != indent || !is_list_item_text(lines_[at].text)) break;
      std::string_view text = lines_[at].text;
      std::string_view rest = text::trim(text.substr(1));
      YamlItem item{{}, at};
      if (!rest.empty() && (split_key_line(rest) || is_list_item_text(rest))) {
        // The item starts on the dash line: read it as if the line held only the rest,
        // at the column where the rest begins.
        std::size_t column = indent + text.size() - rest.size();
        // For "  - id: a" the column is 2 + 7 - 5 = 4, so a following line indented by 4 joins the
        // same map. The position stays at or before this line, for read_node to find it in its new
        // form.
        lines_[at] = {rest, column};
        item.node = read_node(column);
      } else if (!rest.empty()) {
        position_ = at + 1;
        item.node = read_scalar(rest, at, indent);
      } else {
        position_ = at + 1;
        std::size_t next = next_content();
        // A dash with nothing deeper below it still gives an item, an empty one.
        if (next != none && lines_[next].indent > indent) item.node = read_node(lines_[next].indent);
      }
      list.push_back(std::move(item));
    }
    return list;
  }

  // `v` is the value text of line `line`, not empty; `position_` is past that line.
  YamlNode read_scalar(std::string_view v, std::size_t line, std::size_t parent_indent) {
    // Only the first character is passed on, so "|-" and "|+" read the same as "|".
    if (is_block_scalar_head(v)) return {read_block_scalar(v[0] == '>', parent_indent)};
    if (v[0] == '[') {
      if (std::size_t close = v.rfind(']'); close != std::string_view::npos) v = v.substr(0, close + 1);
      YamlList list;
      for (auto& item : markdown::parse_flow_list(v)) {
        // Built in place: moving a whole temporary item here makes GCC 12 warn of an
        // uninitialised variant that is not.
        YamlItem& added = list.emplace_back();
        added.node.value = std::move(item);
        added.line = line;
      }
      return {std::move(list)};
    }
    // A quoted text ends on its line: deeper lines below it are not appended but left to the
    // caller.
    if (v[0] == '"' || v[0] == '\'') return {markdown::parse_yaml_scalar(v)};
    std::string value(cut_comment(v, line));
    // A deeper line is text here even when it looks like a key: "a: one" above "  b: two" gives
    // "one b: two". A blank or comment line ends the value.
    while (position_ < lines_.size() && is_content_line(lines_[position_]) && lines_[position_].indent > parent_indent) {
      value += ' ';
      value += cut_comment(lines_[position_].text, position_);
      ++position_;
    }
    return {std::move(value)};
  }

  // Lines starting with "#" are text here, and indentation within the block is lost, as the lines
  // are held trimmed. Folded, the lines "a", "b", "", "c" give "a b", a line feed and "c".
  std::string read_block_scalar(bool folded, std::size_t parent_indent) {
    std::size_t end = position_;
    while (end < lines_.size() && (lines_[end].text.empty() || lines_[end].indent > parent_indent)) ++end;
    while (end > position_ && lines_[end - 1].text.empty()) --end;  // trailing blank lines stay unread
    std::string value;
    for (std::size_t at = position_; at < end; ++at) {
      std::string_view text = lines_[at].text;
      if (!folded) {
        if (at > position_) value += '\n';
        value += text;
      } else if (text.empty()) {
        value += '\n';
      } else {
        if (!value.empty() && !value.ends_with('\n')) value += ' ';
        value += text;
      }
    }
    position_ = end;
    return value;
  }

  // A plain value without its trailing comment: a "#" after the first character, with a
  // space or tab before it and a space, a tab or the end after it, starts one.
  std::string_view cut_comment(std::string_view v, std::size_t line) {
    // "C# # lang" gives "C#" and the comment "# lang", while "issue #12" stays whole.
    for (std::size_t at = 1; at < v.size(); ++at) {
      if (v[at] != '#' || (v[at - 1] != ' ' && v[at - 1] != '\t')) continue;
      if (at + 1 < v.size() && v[at + 1] != ' ' && v[at + 1] != '\t') continue;
      doc_.comments.push_back({std::string(trim_end(v.substr(at))), line});
      return trim_end(v.substr(0, at));
    }
    return v;
  }

  // Not constant: read_list rewrites a dash line to hold only its rest.
  std::vector<YamlLine> lines_;
  // The first line not yet taken; looking ahead with next_content() does not move it.
  std::size_t position_ = 0;
  YamlDocument doc_;
};

}  // namespace

YamlDocument parse_yaml(std::string_view text) { return YamlReader(text).read(); }

std::vector<std::string> yaml_string_list(const YamlNode& node) {
  // An empty scalar gives one empty text, where a key without a value gives no texts.
  if (const auto* scalar = node.scalar()) return {*scalar};
  std::vector<std::string> texts;
  if (const auto* list = node.list()) {
    for (const auto& item : *list) {
      if (const auto* scalar = item.node.scalar()) texts.push_back(*scalar);
    }
  }
  return texts;
}

}  // namespace zenip::questions
