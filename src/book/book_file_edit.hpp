#pragma once
// In-place edits of the book file. The server changes zenip.toml when sections,
// folders or resources change: it sets or removes one key of one entry of an array of
// tables, removes one entry, or rewrites folder paths inside a value after a move.
// None of these writes the file anew from its record: they work on its lines, so
// comments, blank lines, key order, quoting and line endings of everything they do not
// touch stay byte for byte as written.
//
// The edits are pure text operations. `write_book_file_edit` is the one way an edited
// text reaches the disk: it reads the new text back with the book file's reader first
// and refuses an edit that would leave the file unreadable, so an edit never turns a
// working book into one whose whole book file is ignored.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::book {

// One string of a value that a folder move rewrote.
struct TomlPathChange {
  std::string key;  // the key whose value held the string
  std::string old_text;
  std::string new_text;
  bool operator==(const TomlPathChange&) const = default;
};

// The header text of a header line ("[[resources]]"), or none for any other line. A
// comment after a space is cut off; blanks inside the brackets are kept.
std::optional<std::string> table_header_of(std::string_view line);

// "key = value" and a line ending: the key bare when it is ASCII letters, digits, "-"
// and "_" only (and not empty), else as a TOML basic string; the value text as given.
std::string toml_key_line(std::string_view key, std::string_view value_text, std::string_view line_ending = "\n");

// Sets `key` of entry `n` (from 0) of the array of tables `header` ("[[sections]]") to
// `value_text` (already TOML, such as "true"), or removes it when none. A key written
// with other ASCII case is the same key. A new key goes after the entry's last key,
// before the blank lines that end the entry, with the file's line ending.
// Fails with "zenip.toml has no {header} entry {n}" when there is no such entry, and
// with "{value text} is no single TOML value" for a value text that is not exactly one
// TOML value (one that would add keys or tables of its own).
std::expected<std::string, std::string> edit_book_toml_entry(std::string_view text, std::string_view header,
                                                             std::size_t n, std::string_view key,
                                                             std::optional<std::string_view> value_text);

// Removes entry `n` of `header` with the blank lines before it; one empty line is left
// between what stood before and after it. Fails as `edit_book_toml_entry`.
std::expected<std::string, std::string> remove_book_toml_entry(std::string_view text, std::string_view header,
                                                               std::size_t n);

struct RewrittenValue {
  std::string text;
  int depth = 0;  // brackets and braces still open at the end
};

// Rewrites the folder `old_folder` to `new_folder` (both relative to the book, "/"
// between names) in the strings of one line's value text (after its "=", or a
// continuation line of a value that spans lines, with the depth the line before left).
// With `values_only`, only strings that stand after "=" count (the values of an inline
// table, not its keys). A comment stays as written. Each rewritten string adds one
// change.
RewrittenValue rewrite_value_paths(std::string_view value_text, int depth, bool values_only, std::string_view key,
                                   std::string_view old_folder, std::string_view new_folder,
                                   std::vector<TomlPathChange>& changes);

// The book file's text with every value that names the folder `old_folder` or a path
// inside it naming the same place in `new_folder`: `id` of `[[sections]]`, `file_into`
// of `[[properties]]`, the top-level `home`, `repo`, `order`, `ignore`, `plugins` and
// `glossary`, `path` of `[[pages]]` and `[[resources]]`. Everything else stays as
// written. `changes` gets one entry per rewritten string.
std::string rewrite_book_toml_folder_paths(std::string_view text, std::string_view old_folder,
                                           std::string_view new_folder, std::vector<TomlPathChange>& changes);

// Writes the edited text of a book file (`path` is the zenip.toml file) when it differs
// from `old_text`. Fails, writing nothing, with "this change would leave zenip.toml
// unreadable: {reader's error}" when the book file reader cannot read the new text,
// else with the error of the write.
void write_book_file_edit(const std::filesystem::path& path, std::string_view old_text, std::string_view new_text);

}  // namespace zenip::book
