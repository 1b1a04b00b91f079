// Displaying reading errors, and keeping secrets out of them.
#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/format.h>

#include "config/toml.hpp"
#include "core/text.hpp"

namespace zenip::toml {

namespace {

// Dotted keys that hold secrets whatever their name.
constexpr std::array<std::string_view, 1> known_secret_keys = {"dictation.jev_key"};

std::string join_path(std::span<const std::string> path) {
  std::string dotted;
  for (const auto& key : path) {
    if (!dotted.empty()) dotted += '.';
    dotted += key;
  }
  return dotted;
}

// "key" counts only as the whole name or after "_" or "-", so "api_key" matches and "monkey" does
// not. The other words match anywhere, which makes "max_tokens" a secret too. ASCII letter case is
// ignored.
bool is_secret_name(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return text::ascii_lower(c); });
  auto has = [&](std::string_view part) { return lower.find(part) != std::string::npos; };
  return lower == "key" || lower.ends_with("_key") || lower.ends_with("-key") || has("apikey") ||
         has("token") || has("secret") || has("password") || has("passwd");
}

}  // namespace

bool is_secret_key(std::span<const std::string> path) {
  if (path.empty()) return false;
  std::string dotted = join_path(path);
  for (auto key : known_secret_keys) {
    if (dotted == key) return true;
  }
  return is_secret_name(path.back());
}

// The added dot makes the comparison end at a whole key: "dictation" becomes "dictation." and
// matches, while "dict" does not. The full path of a known secret gives false here, as
// `is_secret_key` covers it.
bool may_hold_secret(std::span<const std::string> path) {
  if (path.empty()) return false;
  std::string prefix = join_path(path) + '.';
  for (auto key : known_secret_keys) {
    if (key.starts_with(prefix)) return true;
  }
  return false;
}

namespace {

// A part of the text shown as "…", and the key it belongs to.
struct Hidden {
  // Byte offsets in the whole text, not in a line; the value may span several lines.
  Range range;
  std::string key;
};

// `path` is one shared buffer: each key is pushed before its value is looked at and popped after,
// so it is unchanged on return. Array elements add nothing to it, so a key in an array of tables
// is judged by the path without an index.
void collect_secrets(const Value& value, std::vector<std::string>& path, std::vector<Hidden>& out) {
  if (value.kind() == Kind::array) {
    for (const auto& element : value.as_array()) collect_secrets(element, path, out);
    return;
  }
  if (value.kind() != Kind::table) return;
  for (const auto& entry : value.as_table()) {
    path.push_back(entry.key);
    Kind kind = entry.value.kind();
    // Tables are descended into rather than hidden whole. An array is hidden whole when its key is
    // secret, or when it may be a record written without keys, such as an array under `dictation`.
    bool hide = kind != Kind::table &&
                (is_secret_key(path) || (kind == Kind::array && may_hold_secret(path)));
    if (hide) {
      out.push_back({entry.value.range(), join_path(path)});
    } else {
      collect_secrets(entry.value, path, out);
    }
    path.pop_back();
  }
}

// For a text that does not parse: the values on one line whose key looks like a secret,
// from after the "=" to the end of the value (a "," or closing bracket, or the line end).
class LineScan {
 public:
  // `begin` and `end` bound one line, but as offsets in the whole text, so the ranges found can be
  // used on it directly.
  LineScan(std::string_view text, std::size_t begin, std::size_t end) : text_(text), begin_(begin), end_(end) {}

  std::vector<Hidden> secrets() {
    std::vector<Hidden> out;
    std::size_t at = begin_;
    while (at < end_) {
      char c = text_[at];
      if (c == '#') break;
      // A quoted part outside a value is skipped whole, so that a "=" or "#" inside a quoted key
      // is not taken for syntax.
      if (c == '"' || c == '\'') {
        at = skip_string(at);
      } else if (c == '=') {
        std::vector<std::string> key = key_before(at);
        std::size_t value = skip_blanks(at + 1);
        std::size_t value_end = value_end_from(value);
        bool array_form = value < end_ && text_[value] == '[' && may_hold_secret(key);
        if (!key.empty() && (is_secret_key(key) || array_form) && value < value_end) {
          out.push_back({Range{value, value_end}, join_path(key)});
        }
        // Moves at least one byte past the "=", so the scan also ends when no value follows.
        at = std::max(value_end, at + 1);
      } else {
        ++at;
      }
    }
    return out;
  }

 private:
  // Only double-quoted strings have backslash escapes, so there a backslash and the byte after it
  // are passed together and \" does not close the string. That double step can overshoot the line,
  // and a string may lack its closing quote; the minimum holds both to `end_`.
  std::size_t skip_string(std::size_t at) const {
    char quote = text_[at++];
    while (at < end_ && text_[at] != quote) at += (quote == '"' && text_[at] == '\\') ? 2 : 1;
    return std::min(at + 1, end_);
  }

  std::size_t skip_blanks(std::size_t at) const {
    while (at < end_ && (text_[at] == ' ' || text_[at] == '\t')) ++at;
    return at;
  }

  // Finds the end of the value starting at `at`. In "[1, 2], b" the first comma lies at depth 1
  // and is passed, the second at depth 0 and ends the value. A closing bracket at depth 0 belongs
  // to an enclosing array or table, so it ends the value too. Trailing blanks are left out.
  std::size_t value_end_from(std::size_t at) const {
    int depth = 0;
    while (at < end_) {
      char c = text_[at];
      if (c == '"' || c == '\'') {
        at = skip_string(at);
        continue;
      }
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') {
        if (depth == 0) break;
        --depth;
      }
      if ((c == ',' && depth == 0) || c == '#') break;
      ++at;
    }
    while (at > begin_ && (text_[at - 1] == ' ' || text_[at - 1] == '\t')) --at;
    return at;
  }

  // The dotted key that ends just before `equals`, its parts unquoted.
  std::vector<std::string> key_before(std::size_t equals) const {
    // Works backwards from the "=": blanks are dropped, then the start moves left while the bytes
    // could belong to a key, stopping at a comma or a brace. For `dictation . "jev_key" =` the
    // parts are "dictation" and "jev_key". Bytes from 0x80 up are accepted, which keeps non-ASCII
    // keys whole.
    std::size_t end = equals;
    while (end > begin_ && (text_[end - 1] == ' ' || text_[end - 1] == '\t')) --end;
    std::size_t start = end;
    auto key_char = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '"' ||
             c == '\'' || c == ' ' || static_cast<unsigned char>(c) >= 0x80;
    };
    while (start > begin_ && key_char(text_[start - 1])) --start;
    std::vector<std::string> parts;
    std::string_view key = text_.substr(start, end - start);
    std::size_t from = 0;
    while (from <= key.size()) {
      std::size_t dot = key.find('.', from);
      std::string_view part = key.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
      while (!part.empty() && (part.front() == ' ' || part.front() == '"' || part.front() == '\'')) part.remove_prefix(1);
      while (!part.empty() && (part.back() == ' ' || part.back() == '"' || part.back() == '\'')) part.remove_suffix(1);
      parts.emplace_back(part);
      if (dot == std::string_view::npos) break;
      from = dot + 1;
    }
    return parts;
  }

  std::string_view text_;
  std::size_t begin_;
  std::size_t end_;
};

// Gives the secrets on one line, ordered by position. A text that parses is searched through its
// tree, with exact ranges and full key paths; otherwise only the line itself is scanned. `parsed`
// tells the caller which way was taken.
std::vector<Hidden> secrets_in(std::string_view text, std::size_t line_begin, std::size_t line_end,
                               bool& parsed) {
  auto document = parse(text);
  parsed = document.has_value();
  if (!parsed) return LineScan(text, line_begin, line_end).secrets();
  std::vector<Hidden> all;
  std::vector<std::string> path;
  collect_secrets(*document, path, all);
  std::vector<Hidden> on_line;
  for (auto& hidden : all) {
    // An overlap test, not containment: a multi-line value that began on an earlier line still
    // counts for this one.
    if (hidden.range.begin < line_end && hidden.range.end > line_begin) on_line.push_back(std::move(hidden));
  }
  // The tree yields secrets in key order, but `ShownLine` walks the line from left to right and
  // needs them in text order.
  std::sort(on_line.begin(), on_line.end(),
            [](const Hidden& a, const Hidden& b) { return a.range.begin < b.range.begin; });
  return on_line;
}

// The parser's messages quote what they saw between single quotes; any quote taken
// from a hidden value becomes "…".
void hide_quoted_secrets(std::string& message, std::string_view text, const std::vector<Hidden>& hidden) {
  constexpr std::string_view mark = "…";
  for (const auto& h : hidden) {
    std::string_view secret = text.substr(h.range.begin, h.range.end - h.range.begin);
    std::size_t open = message.find('\'');
    while (open != std::string::npos) {
      std::size_t close = message.find('\'', open + 1);
      if (close == std::string::npos) break;
      std::string_view quoted = std::string_view(message).substr(open + 1, close - open - 1);
      // Any non-empty quote found within the secret is replaced, even a single character: with the
      // secret "abc", a message quoting 'b' shows '…'.
      if (!quoted.empty() && secret.find(quoted) != std::string_view::npos) {
        message.replace(open + 1, close - open - 1, mark);
        // The replacement may change the length, so the closing quote is located again before the
        // search goes on.
        close = open + 1 + mark.size();
      }
      open = message.find('\'', close + 1);
    }
  }
}

// The line of the text that holds `offset`, without its line break.
Range line_around(std::string_view text, std::size_t offset) {
  // Searching from `offset - 1` makes a line break belong to the line it ends. If no break
  // precedes, rfind returns npos and adding 1 wraps it to 0, the start of the text.
  std::size_t begin = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;
  if (begin == 0 && text.starts_with("\xEF\xBB\xBF")) begin = std::min<std::size_t>(3, offset);
  // Without a further line break, find returns npos and the minimum turns it into the end of the
  // text.
  std::size_t end = std::min(text.find('\n', begin), text.size());
  if (end > begin && text[end - 1] == '\r') --end;
  return {begin, end};
}

// Counts code points by leaving out continuation bytes; display width is not considered.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// One line of the text as shown, with its secrets replaced, and where a byte offset of
// the line lands in the shown line (counted in characters).
class ShownLine {
 public:
  ShownLine(std::string_view text, std::size_t begin, std::size_t end, const std::vector<Hidden>& hidden)
      : text_(text) {
    std::size_t at = begin;
    for (const auto& h : hidden) {
      // Each range is clipped to the line and to what is already shown, so a secret reaching past
      // the line gives one "…" here and an overlapping one is not shown twice.
      std::size_t from = std::max(h.range.begin, at);
      std::size_t to = std::min(h.range.end, end);
      if (from >= to) continue;
      plain(at, from);
      pieces_.push_back({from, to, true});
      shown_ += "…";
      at = to;
    }
    plain(at, end);
  }

  const std::string& shown() const { return shown_; }

  // The character position of the byte at `offset` (a hidden byte: the "…").
  std::size_t start_of(std::size_t offset) const { return position(offset, false); }
  // The character position just after the byte before `offset`.
  std::size_t end_of(std::size_t offset) const { return position(offset, true); }

 private:
  // Pieces hold byte offsets of the whole text and cover the line in order without gaps, which is
  // what lets `position` add up their widths.
  struct Piece {
    std::size_t begin, end;
    bool hidden;
  };

  void plain(std::size_t from, std::size_t to) {
    if (from >= to) return;
    pieces_.push_back({from, to, false});
    shown_ += text_.substr(from, to - from);
  }

  // A hidden piece is one character wide whatever its length. If bytes 0 to 6 are plain ASCII and
  // 6 to 11 hidden, offset 8 gives 6 as a start and 7 as an end, so a marker inside the secret
  // covers just the "…" and does not reveal a length.
  std::size_t position(std::size_t offset, bool as_end) const {
    std::size_t chars = 0;
    for (const auto& piece : pieces_) {
      if (offset <= piece.begin) break;
      if (piece.hidden) {
        if (offset < piece.end && !as_end) break;
        chars += 1;
      } else {
        chars += characters(text_.substr(piece.begin, std::min(offset, piece.end) - piece.begin));
      }
    }
    return chars;
  }

  std::string_view text_;
  std::vector<Piece> pieces_;
  std::string shown_;
};

std::string display_at(const ReadError& error, Range range) {
  std::string_view text = error.text;
  std::size_t begin = std::min(range.begin, text.size());
  auto [line_begin, line_end] = line_around(text, begin);

  bool parsed = false;
  std::vector<Hidden> hidden = secrets_in(text, line_begin, line_end, parsed);
  ShownLine line(text, line_begin, line_end, hidden);

  std::string message = error.message;
  // Parser messages occur only for a text that does not parse; in a reader's message
  // `finish_error` has already dealt with the quoted value.
  if (!parsed) hide_quoted_secrets(message, text, hidden);

  Position position = position_of(text, begin);
  // The marker stays on the shown line when the range runs over several. The inner maximum keeps
  // the clamp's bounds in order when `begin` is on the line break, past `line_end`.
  std::size_t end = std::clamp(range.end, begin, std::max(begin, line_end));
  std::size_t marker_start = line.start_of(begin);
  // At least one "^" is drawn, as for the empty range of a syntax error. The inner minimum keeps
  // the unsigned subtraction from wrapping.
  std::size_t marker_length = std::max<std::size_t>(1, line.end_of(end) - std::min(marker_start, line.end_of(end)));

  std::string number = std::to_string(position.line);
  std::string gutter(number.size() + 1, ' ');
  std::string out = fmt::format("TOML parse error at line {}, column {}\n", position.line, position.column);
  out += gutter + "|\n";
  out += number + " | " + line.shown() + "\n";
  out += gutter + "| " + std::string(marker_start, ' ') + std::string(marker_length, '^') + "\n";
  out += message;
  for (const auto& h : hidden) out += fmt::format("\nthe value of `{}` is a secret and is not shown", h.key);
  return out;
}

}  // namespace

// Handles two sorts of error. Without `quoted` the message may come from the parser, and its
// quotes are compared with secrets on the failing line. With `quoted` the exact span is known, and
// it is replaced if the key path or the place of the value shows it to be secret.
void finish_error(ReadError& error, std::string_view text) {
  // The error owns a copy, so it can be displayed after the caller's text is gone.
  error.text = std::string(text);
  if (!error.quoted) {
    if (error.range) {
      // A text that does not parse: the parser's message may quote a secret on its line.
      Range line = line_around(text, std::min(error.range->begin, text.size()));
      bool parsed = false;
      std::vector<Hidden> hidden = secrets_in(text, line.begin, line.end, parsed);
      if (!parsed) hide_quoted_secrets(error.message, text, hidden);
    }
    return;
  }
  bool secret = is_secret_key(error.key_path);
  if (!secret && error.range) {
    // A value inside a secret that has no key of its own (a record given as an array).
    if (auto document = parse(text)) {
      std::vector<Hidden> hidden;
      std::vector<std::string> path;
      collect_secrets(*document, path, hidden);
      for (const auto& h : hidden) {
        // The whole failing range must lie inside the secret's range, as one element of a hidden
        // array does.
        if (h.range.begin <= error.range->begin && error.range->end <= h.range.end) secret = true;
      }
    }
  }
  Range quoted = *error.quoted;
  // Spans that do not fit the message are left alone, as `replace` throws for a start past the
  // end.
  if (!secret || quoted.end > error.message.size() || quoted.begin > quoted.end) return;
  constexpr std::string_view hidden = "…";
  error.message.replace(quoted.begin, quoted.end - quoted.begin, hidden);
  // The span now covers the "…", so a second call puts the same mark in its place and leaves the
  // message unchanged.
  error.quoted = Range{quoted.begin, quoted.begin + hidden.size()};
}

// Without a range no line can be shown, so the key path is the only hint to the place.
std::string display(const ReadError& error) {
  if (error.range) return display_at(error, *error.range);
  std::string out = error.message;
  if (!error.key_path.empty()) out += "\nin `" + join_path(error.key_path) + "`";
  return out;
}

}  // namespace zenip::toml
