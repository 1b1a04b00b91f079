#pragma once
// Front matter: the block of `key: value` lines between two "---" lines at the top of
// a page, where a page names its own title, summary, order, parent, linked file and
// progress switch, and carries its free properties.
//
// This is our own small line reader, not YAML: one level of keys, one scalar or one
// list per key, nothing nested. It never fails and never loses text: a line it does not
// understand is skipped, a value it does not understand is none, and a page without a
// closed block keeps its whole text as body. Every entry records the content lines it
// covers so that edits can rewrite exactly those lines and leave the rest byte for byte.
//
// Lines: a page's text is split at every "\n" and nowhere else (`split_lines`), so a
// line may end in "\r" and joining with "\n" gives the text back unchanged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.hpp"
#include "model/shared/page_property.hpp"

namespace zenip::markdown {

// What the block says about the page.
struct FrontMatter {
  std::optional<std::string> title;
  std::optional<std::string> summary;  // from "summary" or "description", the later wins
  std::optional<std::int64_t> order;
  std::optional<std::string> parent;  // a path relative to the page's folder
  std::optional<std::string> file;    // the outside file a linked page shows
  std::optional<bool> progress;
  // Every key that is not reserved, in file order, key as written; a key may repeat.
  std::vector<std::pair<std::string, model::PropertyValue>> properties;
  bool operator==(const FrontMatter&) const = default;
};

// One key of the block as the reader finds it.
struct FrontMatterEntry {
  std::string key;  // a plain key trimmed; a quoted key as quoted, possibly empty
  // None when the value is a nested block the reader does not read (a mapping).
  std::optional<model::PropertyValue> value;
  std::size_t first_line = 0;  // index of the key line among the content lines
  std::size_t end_line = 0;    // one past the entry's last non-blank line
  bool operator==(const FrontMatterEntry&) const = default;
};

// A page cut into its front matter and its body.
struct SplitPage {
  FrontMatter front_matter;
  std::string body;        // the lines after the closing line, bytes kept; the whole text without a block
  std::string block_text;  // the content lines joined with "\n"; empty without a block
  bool has_front_matter = false;
  bool operator==(const SplitPage&) const = default;
};

// Where a block is: found, and the index of its closing line.
struct FrontMatterSpan {
  bool found = false;
  std::size_t closing_line = 0;  // meaningless when not found
};

// Splits at every "\n"; a final "\n" leaves an empty last line. Views into `text`.
using text::split_lines;

// Finds the block in a page's lines (with or without their line endings): the first
// line, trailing white space removed, is "---", and a later one is "---" or "...".
FrontMatterSpan find_front_matter(const std::vector<std::string_view>& lines);
// Whether a line after the first closes a block: trailing white space removed, "---"
// or "...". Only the lines up to the first such line decide find_front_matter.
bool closes_front_matter(std::string_view line);

// Reads the content lines of a block (each without its trailing "\r") into entries, in
// the order of their key lines. Repeated keys give repeated entries.
std::vector<FrontMatterEntry> parse_front_matter_entries(const std::vector<std::string_view>& lines);

// Splits a block's text (content lines joined with "\n") into lines, drops one trailing
// "\r" of each, and reads them. The (key, value) pairs of the entries in file order,
// entries whose value is none left out.
std::vector<std::pair<std::string, model::PropertyValue>> read_front_matter_pairs(std::string_view block_text);

// One scalar's value: quoted content when the quote closes, else the trimmed text.
std::string parse_yaml_scalar(std::string_view text);

// Reads a quoted string from the start of `text` (its first character is the quote,
// '"' or '\''). The content and the byte index just after the closing quote, or none
// when the quote does not close.
std::optional<std::pair<std::string, std::size_t>> parse_quoted_scalar(std::string_view text, char quote);

// The items of a flow list "[a, "b, c", ...]"; empty items are dropped.
std::vector<std::string> parse_flow_list(std::string_view text);

// The items of block list lines, already trimmed and each beginning with "-".
std::vector<std::string> parse_block_list_items(const std::vector<std::string_view>& lines);

// A signed 64-bit decimal integer: an optional "+" or "-", then ASCII digits only (no
// white space, no overflow); none otherwise.
std::optional<std::int64_t> parse_order_number(std::string_view text);

// A key as keys compare: trimmed, then fully lower-cased (Unicode).
std::string front_matter_key_word(std::string_view key);

// Whether a key (trimmed, lower-cased) is one of the page's own keys: title, order,
// file, parent, summary, progress, description. Those are never properties.
bool is_reserved_front_matter_key(std::string_view key);

// "yes"/"on"/"true" give true, "no"/"off"/"false" false (trimmed, any case); else none.
std::optional<bool> parse_yes_no(std::string_view text);
inline std::optional<bool> parse_switch_word(std::string_view text) { return parse_yes_no(text); }

// The page's fields from a block's text (the content lines joined with "\n").
FrontMatter front_matter_fields(std::string_view block_text);
inline FrontMatter parse_front_matter(std::string_view yaml) { return front_matter_fields(yaml); }

// Cuts a page's text into its front matter and body. Never fails.
SplitPage split_front_matter(std::string_view text);
// The block of a page's front matter (between its markers, without the line feed
// before the closing one), as split_front_matter finds it, read only as far as the
// closing marker; none when the page has no front matter.
std::optional<std::string_view> front_matter_block(std::string_view text);

// Where a page's front matter lies, read only as far as the closing marker: its content
// lines (each with its line feed, as `split_lines` reads them) and the offset of the
// first body line (the text's size when none follows).
struct FrontMatterPlace {
  std::string_view lines;
  std::size_t body = 0;
};
std::optional<FrontMatterPlace> front_matter_place(std::string_view text);

// A page's front matter `file`, as front_matter_fields reads it, when it is not empty.
// The fields are read only when the block may name the key: most pages' blocks do not.
std::optional<std::string> front_matter_file(std::string_view text);

}  // namespace zenip::markdown
