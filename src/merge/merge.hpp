#pragma once
// Line-based comparison of texts: the alignment of two texts' lines, the three-way
// merge with which the server keeps both the human's and the agent's edits of a
// file, and a compact line diff for notices. Pure computation: no files, no shared
// state, no failures.
//
// A line ends just after a line feed and includes it; the last line of a text
// without a final line feed has none. Lines are compared byte for byte, terminator
// included, and are views into the texts they come from.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"

namespace zenip::merge {

// The two sides of one region that both edits changed, each side's lines joined
// as they stand. Either may be empty (a side that deleted the region).
struct Conflict {
  std::string ours;
  std::string theirs;
  bool operator==(const Conflict&) const = default;
};

struct MergeResult {
  std::string text;
  std::vector<Conflict> conflicts;  // in the order their regions appear in the text
  bool operator==(const MergeResult&) const = default;
};

// For each line of A, the index of the line of B it is matched with, or nothing.
using Alignment = std::vector<std::optional<std::size_t>>;

// Splits a text into its lines (views into `text`); an empty text has none.
inline std::vector<std::string_view> split_lines(std::string_view text) {
  return text::split_lines(text, text::LineEnds::kept);
}

// Aligns the lines of A against those of B: common prefix and suffix first, then a
// longest common subsequence of the middle, unless the middle exceeds 4,000,000
// pairs of lines, in which case the middle stays unmatched.
Alignment match_lines(std::span<const std::string_view> a, std::span<const std::string_view> b);

// Three-way merge of `ours` and `theirs` against `base`. Where both changed the
// same lines, our lines are kept (their lines when `prefer_theirs`) and a Conflict
// is reported; no markers are written into the text.
MergeResult merge_texts(std::string_view base, std::string_view ours, std::string_view theirs,
                        bool prefer_theirs);

// Lines of `old_text` and `new_text` marked " ", "-" or "+", with `context`
// unchanged lines around each change and "..." between windows that do not touch.
// Equal texts give an empty string.
std::string render_line_diff(std::string_view old_text, std::string_view new_text, std::size_t context);

}  // namespace zenip::merge
