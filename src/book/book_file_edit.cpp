// Line edits of zenip.toml: entries of arrays of tables found by their header lines,
// one key found by parsing the entry's lines one growing piece at a time.
#include "book/book_file_edit.hpp"

#include <algorithm>

#include "book/book_file.hpp"
#include "book/text_edit.hpp"
#include "config/toml.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "settings/edit.hpp"

namespace zenip::book {

namespace {

bool is_blank_toml_line(std::string_view line) { return text::trim(line).empty(); }

// An empty key must be quoted, so it is refused before all_of, which would accept an empty range.
bool is_bare_toml_key(std::string_view key) {
  if (key.empty()) return false;
  return std::ranges::all_of(key, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Entry n of a header: its header line and one past its last line.
struct EntrySpan {
  std::size_t header = 0;
  std::size_t end = 0;
};

// Counts the header lines whose text equals the given header, brackets included, and returns the
// span of the one at index n. Entries are not collected first: with three "[[sections]]" lines and
// n = 1 the walk passes the first match, stops at the second and never reaches the third. None
// means there were n matches or fewer.
std::optional<EntrySpan> find_toml_entry(const std::vector<std::string_view>& lines, std::string_view header,
                                         std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto found = table_header_of(lines[i]);
    if (!found || *found != header) continue;
    if (seen++ != n) continue;
    // A header line of any name ends the entry, as does the end of the text. Blank lines and
    // comments that stand before that next header therefore count as part of this entry.
    std::size_t end = i + 1;
    while (end < lines.size() && !table_header_of(lines[end])) ++end;
    return EntrySpan{i, end};
  }
  return std::nullopt;
}

std::string missing_entry(std::string_view header, std::size_t n) {
  return "zenip.toml has no " + std::string(header) + " entry " + std::to_string(n);
}

// The lines carry their own endings, so joining them gives back the original bytes. A start past
// the last line gives an empty text, which lets callers pass "one past the key" without a check.
std::string concat(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < lines.size(); ++i) out += lines[i];
  return out;
}

// The key lines [first, last] of `key` inside the entry, found by parsing.
struct KeySpan {
  std::size_t first = 0;
  std::size_t last = 0;
};

// A value may span lines, so the end of a key cannot be told from its first line. From each key
// line on, lines are added to a buffer until it parses. For "options = [", "  1," and "]" the
// first two attempts fail and the third succeeds, which gives the span of all three lines.
std::optional<KeySpan> find_entry_key(const std::vector<std::string_view>& lines, const EntrySpan& entry,
                                      std::string_view key) {
  std::size_t i = entry.header + 1;
  while (i < entry.end) {
    std::string_view trimmed = text::trim(lines[i]);
    if (trimmed.empty() || trimmed.starts_with('#')) {
      ++i;
      continue;
    }
    std::string buffer;
    std::optional<std::size_t> last;
    std::string first_key;
    for (std::size_t j = i; j < entry.end; ++j) {
      buffer += lines[j];
      // A failed parse most often means that the value is still open, so the next line is added
      // and the buffer is tried again.
      auto parsed = toml::parse(buffer);
      if (!parsed) continue;
      const auto& table = parsed->as_table();
      if (table.empty()) continue;
      first_key = std::ranges::min(table, {}, &toml::Entry::key).key;
      last = j;
      break;
    }
    // Nothing from this line to the end of the entry parses. Only this one line is passed over, so
    // keys further down can still be found.
    if (!last) {
      ++i;
      continue;
    }
    if (text::equals_ascii_caseless(first_key, key)) return KeySpan{i, *last};
    // The search goes on after the whole value, so that lines inside a value spanning several
    // lines are not tried as keys.
    i = *last + 1;
  }
  return std::nullopt;
}

// Whether a value text is one TOML value and nothing more, so that a value cannot add
// keys or tables of its own to the file.
bool is_one_toml_value(std::string_view value_text) {
  // The text is parsed as it would stand in the file. A value text of "true", a line break and
  // "edit = 1" gives a table of two keys, so the size test refuses it.
  auto parsed = toml::parse("value = " + std::string(value_text));
  return parsed && parsed->as_table().size() == 1 && parsed->as_table().front().key == "value";
}

}  // namespace

std::optional<std::string> table_header_of(std::string_view line) {
  std::string_view trimmed = text::trim(line);
  // Cuts at the first space followed by "#", so "[[pages]] # old" gives "[[pages]]".
  for (std::size_t i = 0; i + 1 < trimmed.size(); ++i) {
    if (trimmed[i] == ' ' && trimmed[i + 1] == '#') {
      trimmed = text::trim(trimmed.substr(0, i));
      break;
    }
  }
  // The length test keeps front() and back() from being called on an empty line.
  if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') return std::string(trimmed);
  return std::nullopt;
}

std::string toml_key_line(std::string_view key, std::string_view value_text, std::string_view line_ending) {
  std::string out = is_bare_toml_key(key) ? std::string(key) : settings::toml_quote(key);
  out += " = ";
  out += value_text;
  out += line_ending;
  return out;
}

std::expected<std::string, std::string> edit_book_toml_entry(std::string_view text, std::string_view header,
                                                             std::size_t n, std::string_view key,
                                                             std::optional<std::string_view> value_text) {
  // The value is checked before the entry is looked up, so a bad value text gives its own error
  // even when the entry does not exist either.
  if (value_text && !is_one_toml_value(*value_text))
    return std::unexpected(text::debug_quoted(*value_text) + " is no single TOML value");
  auto lines = lines_with_endings(text);
  auto entry = find_toml_entry(lines, header, n);
  if (!entry) return std::unexpected(missing_entry(header, n));
  std::string_view ending = line_ending_of(text);

  // The key exists: its lines, from first to last, give way to one new line, or to nothing on
  // removal. The key is written in the caller's spelling, and a comment at the end of the replaced
  // lines goes with them.
  if (auto found = find_entry_key(lines, *entry, key)) {
    std::string out = concat(lines, 0, found->first);
    if (value_text) {
      // The replaced lines' own ending stays: none when they closed the file.
      std::string_view last = lines[found->last];
      // "\r\n" is tested first because such a line also ends with "\n".
      std::string_view own = last.ends_with("\r\n") ? "\r\n" : last.ends_with('\n') ? "\n" : "";
      out += toml_key_line(key, *value_text, own);
    }
    out += concat(lines, found->last + 1, lines.size());
    return keep_final_newline(text, std::move(out));
  }
  // Removing a key that the entry does not have is no error and changes nothing.
  if (!value_text) return std::string(text);

  std::size_t at = entry->end;
  while (at > entry->header + 1 && is_blank_toml_line(lines[at - 1])) --at;
  std::string out = concat(lines, 0, at);
  // Without a line feed here the new key would run on in the same line as the text before it, so
  // an ending has to be put in first.
  bool at_open_end = !out.ends_with('\n');
  if (at_open_end) {
    // The file ended without a line feed: it still does after the new key.
    out += ending;
    out += toml_key_line(key, *value_text, at == lines.size() ? std::string_view() : ending);
  } else {
    out += toml_key_line(key, *value_text, ending);
  }
  out += concat(lines, at, lines.size());
  return keep_final_newline(text, std::move(out));
}

std::expected<std::string, std::string> remove_book_toml_entry(std::string_view text, std::string_view header,
                                                               std::size_t n) {
  auto lines = lines_with_endings(text);
  auto entry = find_toml_entry(lines, header, n);
  if (!entry) return std::unexpected(missing_entry(header, n));
  // The blank lines above the header are dropped together with the entry, otherwise repeated
  // removals would pile them up.
  std::size_t before_end = entry->header;
  while (before_end > 0 && is_blank_toml_line(lines[before_end - 1])) --before_end;
  std::string before = concat(lines, 0, before_end);
  std::string after = concat(lines, entry->end, lines.size());
  after.erase(0, after.find_first_not_of("\r\n") == std::string::npos ? after.size() : after.find_first_not_of("\r\n"));
  bool before_holds_text = !text::trim(before).empty();
  // One line ending is put back as the separator, but only between two texts. When the entry was
  // the first or the last thing in the file, no empty line is added at that edge.
  if (before_holds_text && !text::trim(after).empty()) before += line_ending_of(text);
  return keep_final_newline(text, before + after);
}

// Walks the text once, character by character, copying everything but the strings that change.
// Strings are read as a whole, so a bracket or "#" inside one neither moves the depth nor starts a
// comment. The returned depth has to be passed in with the next line of the same value.
RewrittenValue rewrite_value_paths(std::string_view value_text, int depth, bool values_only, std::string_view key,
                                   std::string_view old_folder, std::string_view new_folder,
                                   std::vector<TomlPathChange>& changes) {
  RewrittenValue out{{}, depth};
  // The last character outside white space decides whether a string is a value. In { "Work" =
  // "projects/work" } the first string follows "{" and is a key, the second follows "=" and is a
  // value.
  char last_non_white = ' ';
  std::size_t i = 0;
  while (i < value_text.size()) {
    char c = value_text[i];
    if (c == '"' || c == '\'') {
      std::string content;
      std::size_t j = i + 1;
      bool closed = false;
      while (j < value_text.size()) {
        if (value_text[j] == c) {
          closed = true;
          break;
        }
        // In a basic string the character after a backslash is taken as it is, so an escaped quote
        // does not close the string. Literal strings have no escapes.
        if (c == '"' && value_text[j] == '\\' && j + 1 < value_text.size()) ++j;
        content += value_text[j];
        ++j;
      }
      // The string does not close in this text, so the rest is copied unchanged.
      if (!closed) {
        out.text += value_text.substr(i);
        return out;
      }
      std::string_view raw = value_text.substr(i, j + 1 - i);
      bool candidate = last_non_white == '=' || !values_only;
      std::string rewritten;
      bool changed = false;
      if (candidate) {
        // A leading "./" and a trailing "/" are set aside for the comparison and put back
        // afterwards: moving "notes" to "work" turns "./notes/" into "./work/".
        std::string_view rest = content;
        std::string_view dot_slash = rest.starts_with("./") ? "./" : "";
        rest.remove_prefix(dot_slash.size());
        std::string_view slash = rest.ends_with('/') ? "/" : "";
        rest.remove_suffix(slash.size());
        std::string moved;
        // Matches the folder itself or a path below it. The "/" required after the folder's name
        // keeps "notes-old/a" unchanged when "notes" moves.
        if (rest == old_folder) {
          moved = std::string(new_folder);
          changed = true;
        } else if (rest.starts_with(old_folder) && rest.size() > old_folder.size() && rest[old_folder.size()] == '/') {
          moved = std::string(new_folder) + std::string(rest.substr(old_folder.size()));
          changed = true;
        }
        if (changed) {
          std::string new_content = std::string(dot_slash) + moved + std::string(slash);
          // A literal string cannot hold an apostrophe, so it keeps its quotes only when the new
          // path has none. All other rewritten strings become quoted TOML strings.
          rewritten = c == '\'' && new_content.find('\'') == std::string::npos ? "'" + new_content + "'"
                                                                               : settings::toml_quote(new_content);
          changes.push_back({std::string(key), content, new_content});
        }
      }
      // An unchanged string is copied from its raw text and not from content, which has lost its
      // backslashes.
      out.text += changed ? rewritten : std::string(raw);
      last_non_white = c;
      i = j + 1;
      continue;
    }
    if (c == '#') {
      out.text += value_text.substr(i);
      return out;
    }
    if (c == '[' || c == '{') ++out.depth;
    if (c == ']' || c == '}') --out.depth;
    out.text += c;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') last_non_white = c;
    ++i;
  }
  return out;
}

namespace {

// Whether a key of the table under `header` ("" at the top) names folders of the book,
// and whether only the values of an inline table count.
std::optional<bool> folder_path_key(std::string_view header, std::string_view key) {
  static constexpr std::string_view top[] = {"home", "repo", "order", "ignore", "plugins", "glossary"};
  // Three answers are possible: none leaves the value alone, false lets every string in it count,
  // and true lets only the strings after "=" count.
  if (header.empty()) return std::ranges::find(top, key) != std::end(top) ? std::optional(false) : std::nullopt;
  if (header == "[[sections]]" && key == "id") return false;
  if (header == "[[properties]]" && key == "file_into") return true;
  if ((header == "[[pages]]" || header == "[[resources]]") && key == "path") return false;
  return std::nullopt;
}

// The bare or quoted key in front of the "=" of a key line, and where its value starts.
std::optional<std::pair<std::string, std::size_t>> key_of_line(std::string_view line) {
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view key = text::trim(line.substr(0, equals));
  if (key.size() >= 2 && (key.front() == '"' || key.front() == '\'') && key.back() == key.front())
    key = key.substr(1, key.size() - 2);
  // In a line such as # home = "a" the part before "=" starts with "#", so a key that is commented
  // out is not taken for a real one.
  if (key.empty() || key.starts_with('#')) return std::nullopt;
  return std::pair{std::string(key), equals + 1};
}

}  // namespace

std::string rewrite_book_toml_folder_paths(std::string_view text, std::string_view old_folder,
                                           std::string_view new_folder, std::vector<TomlPathChange>& changes) {
  std::string out;
  std::string header;
  std::string key;
  int depth = 0;
  std::optional<bool> rewriting;  // the value being read spans lines
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    at = end;
    // Values that are not rewritten are scanned too, because their brackets decide where the next
    // key line starts. The scanner's changes and text are then thrown away.
    std::vector<TomlPathChange> ignored;
    // This test has to come before the header test: inside an open array a line such as ["a"]
    // looks like a header but belongs to the value.
    if (depth > 0) {
      auto rewritten =
          rewrite_value_paths(line, depth, rewriting.value_or(false), key, old_folder, new_folder,
                              rewriting ? changes : ignored);
      depth = rewritten.depth;
      out += rewriting ? rewritten.text : std::string(line);
      continue;
    }
    if (auto found = table_header_of(line)) {
      header = *found;
      out += line;
      continue;
    }
    auto key_line = key_of_line(line);
    if (!key_line) {
      out += line;
      continue;
    }
    key = key_line->first;
    rewriting = folder_path_key(header, key);
    auto rewritten = rewrite_value_paths(line.substr(key_line->second), 0, rewriting.value_or(false), key, old_folder,
                                         new_folder, rewriting ? changes : ignored);
    depth = rewritten.depth;
    out += line.substr(0, key_line->second);
    out += rewriting ? rewritten.text : std::string(line.substr(key_line->second));
  }
  return out;
}

void write_book_file_edit(const std::filesystem::path& path, std::string_view old_text, std::string_view new_text) {
  // An unchanged text returns before the read-back, so it raises no error even when the file was
  // unreadable already.
  if (new_text == old_text) return;
  auto read_back = parse_book_config(new_text);
  if (!read_back) throw Error("this change would leave zenip.toml unreadable: " + read_back.error().message);
  write_edited_file(path, new_text);
}

}  // namespace zenip::book
