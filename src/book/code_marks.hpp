#pragma once
// Marks on the lines of a fenced code block: the `marks` option's list of line numbers,
// and the numbering of a diff block's lines by the version after the change, so that a
// mark in a diff counts by the new lines and cannot sit on a removed one. (The record
// a message lists its marks with is model::CodeMark.)
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zenip::book {

// The line numbers of a `marks` value ("83,87"), in the order written: each piece
// between commas, trimmed, read as an unsigned 32-bit decimal (one "+" allowed); a
// piece that does not read is skipped.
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

}  // namespace zenip::book
