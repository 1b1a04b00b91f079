/*
 * Edits one assignment in a TOML text by cutting it into lines, finding the lines concerned and
 * splicing in the change. scan_entries groups the lines into headers and assignments with their
 * whole values, and both the section search and the key search work on those entries. The line
 * vectors hold views into the caller's text and into strings local to the edit, so both must live
 * until join_lines has built the result. Line indexes are valid only until the next splice, after
 * which sections have to be looked up again.
 */
#include "settings/edit.hpp"

#include <fmt/format.h>

#include "core/text.hpp"

namespace zenip::settings {
namespace {

bool is_blank(std::string_view line) { return text::trim(line).empty(); }

std::string_view trim_double_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

bool is_bare_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

// How many lines the assignment starting at line `i` occupies: more than one for a
// multi-line string, array or inline table. A line without "=" is one line, and so
// is a comment line: "# list = [" opens nothing, and must not hide the lines (and
// table headers) below it.
std::size_t entry_span(const std::vector<std::string_view>& lines, std::size_t i) {
  std::string_view line = lines[i];
  auto equals = line.find('=');
  if (equals == std::string_view::npos || text::trim(line).starts_with('#')) return 1;
  std::string_view rest = text::trim(line.substr(equals + 1));
  if (rest.size() > 2 && (rest.starts_with("\"\"\"") || rest.starts_with("'''"))) {
    std::string_view delimiter = rest.substr(0, 3);
    if (rest.substr(3).find(delimiter) != std::string_view::npos) return 1;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      if (lines[j].find(delimiter) != std::string_view::npos) return j - i + 1;
    }
    // A string that is not closed takes all the remaining lines, so nothing in it is read as a
    // header or a key.
    return lines.size() - i;
  }
  // For "a = [1, [" the depth is 2; a next line "2]," brings it to 1 and "]" to 0, which makes a
  // span of 3.
  std::int64_t depth = bracket_depth(rest);
  if (depth < 1) return 1;
  for (std::size_t j = i + 1; j < lines.size(); ++j) {
    depth += bracket_depth(lines[j]);
    if (depth < 1) return j - i + 1;
  }
  return lines.size() - i;
}

// One entry of the file: a header line, or an assignment (or other line) with the
// lines its value runs over. Lines inside a multi-line value are never read as
// headers, so a string that holds a line such as "[server]" cannot split a table.
struct Entry {
  std::size_t start;
  std::size_t span;
  TableHeader header;
};

// The entries cover all lines without gap or overlap, in file order. Each span is at least 1, so
// the loop moves on.
std::vector<Entry> scan_entries(const std::vector<std::string_view>& lines) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < lines.size();) {
    TableHeader header = parse_table_header(lines[i]);
    std::size_t span = header.kind == TableHeader::Kind::none ? entry_span(lines, i) : 1;
    entries.push_back({i, span, std::move(header)});
    i += span;
  }
  return entries;
}

bool is_header(const Entry& entry) { return entry.header.kind != TableHeader::Kind::none; }

std::optional<LineRange> section_in(const std::vector<Entry>& entries, std::size_t line_count,
                                    const TablePath& path) {
  std::size_t index = 0;
  LineRange range;
  if (!path.empty()) {
    // Takes the first plain table with this path. An array of tables is not matched, but its
    // header does end the section before it.
    while (index < entries.size() &&
           !(entries[index].header.kind == TableHeader::Kind::table && entries[index].header.path == path)) {
      ++index;
    }
    if (index == entries.size()) return std::nullopt;
    range.start = entries[index].start;
    ++index;
  }
  while (index < entries.size() && !is_header(entries[index])) ++index;
  range.end = index < entries.size() ? entries[index].start : line_count;
  return range;
}

}  // namespace

std::string join_lines(const std::vector<std::string_view>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  out += '\n';
  return out;
}

void splice_lines(std::vector<std::string_view>& lines, std::size_t start, std::size_t end,
                  const std::vector<std::string_view>& replacement) {
  auto first = lines.begin() + static_cast<std::ptrdiff_t>(start);
  lines.erase(first, lines.begin() + static_cast<std::ptrdiff_t>(end));
  // The position is worked out anew because erase invalidated `first`. Equal bounds make this a
  // pure insertion, and an empty replacement a pure removal.
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(start), replacement.begin(), replacement.end());
}

// Cuts a comment off first, but only at a "#" outside quotes, so one inside a quoted name does not
// shorten the header.
TableHeader parse_table_header(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#') {
      line = line.substr(0, i);
      break;
    }
  }
  line = text::trim(line);
  TableHeader header;
  if (line.size() < 2) return header;
  // Only the kind is set here; the path stays empty.
  if (line.starts_with("[[")) {
    header.kind = TableHeader::Kind::array_of_tables;
  } else if (line.front() == '[' && line.back() == ']') {
    header.kind = TableHeader::Kind::table;
    std::string_view inner = line.substr(1, line.size() - 2);
    for (;;) {
      // "[agents . "claude"]" gives the parts agents and claude: each is trimmed, then freed of
      // double quotes. On the last part `dot` is npos, so substr takes the rest.
      auto dot = inner.find('.');
      header.path.emplace_back(trim_double_quotes(text::trim(inner.substr(0, dot))));
      if (dot == std::string_view::npos) break;
      inner.remove_prefix(dot + 1);
    }
  }
  return header;
}

std::int64_t bracket_depth(std::string_view text) {
  std::int64_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Skips the character after a backslash, so an escaped quote does not end the string and a
        // bracket behind it is not counted.
        if (text[i] == '\\') ++i;
      }
    } else if (c == '\'') {
      // Single-quoted strings have no escapes in TOML, so the next single quote ends them. Without
      // one the rest of the text is left uncounted.
      i = text.find('\'', i + 1);
      if (i == std::string_view::npos) break;
    } else if (c == '#') {
      break;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return depth;
}

std::optional<LineRange> find_table_section(const std::vector<std::string_view>& lines, const TablePath& path) {
  return section_in(scan_entries(lines), lines.size(), path);
}

std::optional<LineRange> find_assignment(const std::vector<std::string_view>& lines, const TablePath& path,
                                         std::string_view key) {
  auto entries = scan_entries(lines);
  auto section = section_in(entries, lines.size(), path);
  if (!section) return std::nullopt;
  // In a table the search begins below the header; the top level has no header line to skip.
  std::size_t first = path.empty() ? 0 : section->start + 1;
  for (const Entry& entry : entries) {
    if (entry.start < first || entry.start >= section->end || is_header(entry)) continue;
    std::string_view line = lines[entry.start];
    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view found = trim_double_quotes(text::trim(line.substr(0, equals)));
    // A dotted key such as "server.port" is not a bare key and does not match, even when `key` is
    // spelled the same.
    if (is_bare_key(found) && found == key) return LineRange{entry.start, entry.start + entry.span};
  }
  return std::nullopt;
}

std::string set_key_in_text(std::string_view text, const TablePath& path, std::string_view key,
                            std::string_view value_toml) {
  auto lines = split_lines(text);
  const std::string new_line = fmt::format("{} = {}", key, value_toml);
  if (auto found = find_assignment(lines, path, key)) {
    // The whole entry is replaced, so a list over three lines becomes one line, and a comment
    // inside or behind the old value goes with it.
    splice_lines(lines, found->start, found->end, {new_line});
    return join_lines(lines);
  }
  if (!path.empty()) {
    if (auto section = find_table_section(lines, path)) {
      // Inserts below the last filled line, so blank lines before the next header stay there. For
      // "[a]", "x = 1", "", "[b]" the place is index 2. An empty table takes the key right under
      // its header.
      std::size_t at = section->start + 1;
      for (std::size_t i = section->start + 1; i < section->end; ++i) {
        if (!is_blank(lines[i])) at = i + 1;
      }
      splice_lines(lines, at, at, {new_line});
      return join_lines(lines);
    }
    while (!lines.empty() && is_blank(lines.back())) lines.pop_back();
    // Trailing blank lines were dropped above, so exactly one separates the new table from what
    // precedes it; an empty file starts with the header.
    if (!lines.empty()) lines.push_back("");
    const std::string header = fmt::format("[{}]", fmt::join(path, "."));
    lines.push_back(header);
    lines.push_back(new_line);
    return join_lines(lines);
  }
  // The top level always has a section, so the result can be dereferenced. The key must go before
  // the first header, or TOML would count it to that table.
  std::size_t boundary = find_table_section(lines, {})->end;
  std::optional<std::size_t> last_filled;
  for (std::size_t i = 0; i < boundary; ++i) {
    if (!is_blank(lines[i])) last_filled = i;
  }
  // Goes below the last filled top-level line. With none, it goes to the very top when the text is
  // empty or opens with a header, else below the first blank line.
  std::size_t at = last_filled ? *last_filled + 1 : (boundary == 0 ? 0 : 1);
  // The line would touch the header below, so a blank line is added between them. For "a = 1", "",
  // "[t]" the place is 1 and the boundary 2, and the blank line already there does the job.
  if (at == boundary && boundary < lines.size()) {
    splice_lines(lines, at, at, {new_line, ""});
  } else {
    splice_lines(lines, at, at, {new_line});
  }
  return join_lines(lines);
}

std::string unset_key_in_text(std::string_view text, const TablePath& path, std::string_view key) {
  auto lines = split_lines(text);
  auto found = find_assignment(lines, path, key);
  // Returns the text itself, since join_lines would add a final line feed that may have been
  // missing.
  if (!found) return std::string(text);
  splice_lines(lines, found->start, found->end, {});
  if (!path.empty()) {
    // Looked up again because the removal shifted the end. The header lies above the removed
    // lines, so the section is still found.
    auto section = find_table_section(lines, path);
    bool only_blank = true;
    for (std::size_t i = section->start + 1; i < section->end; ++i) {
      // A comment is not blank, so a table that still holds one is kept.
      if (!is_blank(lines[i])) only_blank = false;
    }
    if (only_blank) {
      std::size_t start = section->start;
      while (start > 0 && is_blank(lines[start - 1])) --start;
      bool filled_above = start > 0;
      bool more_below = section->end < lines.size();
      std::vector<std::string_view> gap;
      if (filled_above && more_below) gap.push_back("");
      splice_lines(lines, start, section->end, gap);
    }
  }
  return join_lines(lines);
}

std::string toml_quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      out += fmt::format("\\u{:04X}", c);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F, the C1 controls, written as two bytes in UTF-8.
      out += fmt::format("\\u{:04X}", static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::vector<std::string> quote_list_items(const std::vector<std::string>& items) {
  std::vector<std::string> quoted;
  quoted.reserve(items.size());
  for (const auto& item : items) quoted.push_back(toml_quote(item));
  return quoted;
}

}  // namespace zenip::settings
