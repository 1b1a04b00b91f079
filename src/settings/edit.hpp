#pragma once
// The in-place editor of config.toml. People edit the file by hand, so it is never
// rewritten from a record: one assignment is replaced, added or removed, and every
// other line (comments, blank lines, order, spacing, quoting, CRLF line ends) stays
// byte for byte. The editor knows no record and reads TOML only far enough to find
// table headers, assignments and where a value ends; the caller reads the result
// as a whole before writing it, so an edit that breaks the file is never stored.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"

namespace zenip::settings {

// A table path: {"server"}, {"agents", "claude"}; empty for the top level.
using TablePath = std::vector<std::string>;

// The text with `key = value_toml` set in the table `path`: an existing assignment
// (all of its lines) is replaced, else the line is added to the table, else the
// table is added at the end. Always ends with one line feed.
std::string set_key_in_text(std::string_view text, const TablePath& path, std::string_view key,
                            std::string_view value_toml);

// The text without the assignment of `key` in `path`; a table left with nothing but
// blank lines goes too. The text comes back unchanged, byte for byte, when the key
// is not there.
std::string unset_key_in_text(std::string_view text, const TablePath& path, std::string_view key);

// `text` as a TOML basic string (double quotes, escapes for control characters).
std::string toml_quote(std::string_view text);
std::vector<std::string> quote_list_items(const std::vector<std::string>& items);

// ---- the pieces, for the editor's own use and its tests ----

// Lines split at every line feed; a final line feed starts no further line, and an
// empty text has none. A carriage return stays part of its line.
inline std::vector<std::string_view> split_lines(std::string_view text) {
  return text::split_lines(text, text::LineEnds::final_feed_ends);
}
// The lines joined by line feeds, with one after the last (no lines give "\n").
std::string join_lines(const std::vector<std::string_view>& lines);
// Replaces lines [start, end) by `replacement`.
void splice_lines(std::vector<std::string_view>& lines, std::size_t start, std::size_t end,
                  const std::vector<std::string_view>& replacement);

struct TableHeader {
  enum class Kind { none, table, array_of_tables };
  Kind kind = Kind::none;
  TablePath path;  // for a table header only
};
TableHeader parse_table_header(std::string_view line);

// The nesting of brackets and braces that `text` opens (negative when it closes
// more than it opens), ignoring those in strings and after a comment.
std::int64_t bracket_depth(std::string_view text);

// Lines [start, end) of a section: the header line and the lines up to the next
// header, or for the top level the lines before the first header.
struct LineRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const LineRange&) const = default;
};
std::optional<LineRange> find_table_section(const std::vector<std::string_view>& lines, const TablePath& path);
// The lines of the assignment of `key` in the section of `path`.
std::optional<LineRange> find_assignment(const std::vector<std::string_view>& lines, const TablePath& path,
                                         std::string_view key);

}  // namespace zenip::settings
