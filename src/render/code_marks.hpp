#pragma once
// Marks on the lines of a fenced code block. The info string of a code fence carries,
// after its language, options about the block's lines: `source` says where they come
// from (and so the number of the first one), `marks` puts numbered marks on lines,
// `note` explains one token of one line, and the bare word `diff` makes the block a
// planned change whose lines are numbered by the new version, so that a mark in a diff
// counts by the new lines and cannot sit on a removed one.
//
// Reading judges nothing: whether a mark or a note lies on a line of its block is the
// book check's work. Nothing here fails; what does not read is left out. (The record a
// message lists its marks with is model::CodeMark.)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/shared/code_lines.hpp"

namespace zenip::render {

// A note on one token of one line, the record the pages draw it from.
using model::CodeNote;

// One fenced code block of a text.
struct CodeBlock {
  std::string lang;                 // the info string's first word; empty without one
  std::vector<std::string> lines;   // the content, dedented by the fence's indent
  std::uint32_t line = 0;           // the text's line that opens the block, from 1
  std::uint32_t start = 1;          // the number of the block's first line, from `source`
  std::vector<std::uint32_t> marks;  // in the order listed, duplicates kept
  std::vector<CodeNote> notes;
  bool diff = false;  // the bare word "diff" among the options (not the language)
  bool operator==(const CodeBlock&) const = default;
};

// The options after an info string's language word.
struct FenceOptions {
  std::vector<std::pair<std::string, std::string>> options;  // key=value, in order
  std::vector<std::string> words;                            // bare words, in order
  bool operator==(const FenceOptions&) const = default;
};

// Every fenced code block of a markdown text, in order. A fence is three or more
// backticks (or tildes) after any leading white space; it is closed by a later
// non-blank line of at least as many of the same character and nothing else; a block
// that never closes runs to the end of the text.
std::vector<CodeBlock> read_code_marks(std::string_view markdown);

// Tokens separated by white space: `key=value` (a value starting with a quote runs to
// the same quote, without escapes, or to the end when unclosed) or bare words.
FenceOptions parse_fence_options(std::string_view text);

// Each line with up to `indent` bytes of its leading white space removed.
std::vector<std::string> dedent_lines(const std::vector<std::string>& lines, std::size_t indent);

// The number its leading ASCII digits write; none without a digit or on overflow.
std::optional<std::uint32_t> leading_number(std::string_view text);

// The trimmed text as an unsigned 32-bit decimal, one "+" allowed in front; none for
// anything else (empty, a lone sign, another character, an overflow).
std::optional<std::uint32_t> parse_u32_text(std::string_view text);

// The line numbers of a `marks` value ("83,87"), in the order written: each piece
// between commas read by `parse_u32_text`; a piece that does not read is skipped.
std::vector<std::uint32_t> parse_mark_list(std::string_view value);

// One line of a diff block.
struct DiffLine {
  std::string line_text;      // as written, with its "+", "-" or space
  bool numbered = false;      // whether it has a number in the new version
  std::uint32_t new_number = 0;  // meaningful only when numbered
  bool removed = false;
  bool operator==(const DiffLine&) const = default;
};

// Where the numbering of a diff block stands.
struct DiffNumbering {
  bool numbering_on = true;
  std::uint32_t next_number = 1;
};

// Appends one DiffLine per line: a "@@" header sets the next number from the digits
// after its first "+" (or turns numbering off when there are none that fit); a
// non-empty "-" line is removed; every other line is numbered and moves the counter.
void number_diff_lines(const std::vector<std::string>& lines, DiffNumbering& state, std::vector<DiffLine>& out);

}  // namespace zenip::render
