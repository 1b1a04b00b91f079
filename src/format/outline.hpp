#pragma once
// The line rules the Mermaid readers share, and the one step by which they add or
// update a node of a diagram's outline (model::DiagramOutline, the record the pages
// anchor comments on).
//
// Lines are split at line feeds (a carriage return before one is dropped; a text
// that ends with a line feed has no empty last line) and numbered from 1 over the
// whole text, front matter included: those numbers are what outlines and diagnostics
// carry, so a comment on a node points at the line the agent wrote it on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/shared/diagram.hpp"

namespace zenip::format {

struct SourceLine {
  std::string_view text;  // without its line break
  std::uint32_t number = 0;  // from 1
};

// Every line of `text`, numbered from 1.
std::vector<SourceLine> split_lines(std::string_view text);

// How many lines a front matter block at the start of `text` takes, 0 without one:
// the text begins with "---" and a line feed, and the first line feed followed by
// "---" after those four bytes closes it (the closing line counts).
std::size_t front_matter_lines(std::string_view text);

// The lines a reader reads: every line after the front matter, with its number.
std::vector<SourceLine> diagram_lines(std::string_view text);

// The line before its first "%%" (a Mermaid comment), wherever that stands.
std::string_view cut_comment(std::string_view line);

// The rest of `text` after `keyword` when the text starts with it (ASCII letters
// compared without case) and the keyword is followed by the end of the text or by a
// character that is neither alphanumeric (Unicode) nor `_`; the rest is not trimmed.
std::optional<std::string_view> match_keyword(std::string_view text, std::string_view keyword);

// Node key to position in the node list, while one reader runs.
using NodeIndex = std::unordered_map<std::string, std::size_t>;

// Adds the node `key` or updates it: an existing node only takes the label when one
// is given (its place, group and lines stay); a new node is appended with the label
// or else the key, the group, both lines at `line` and no stereotype or members.
// Returns the node's position.
std::size_t add_node(std::vector<model::OutlineNode>& nodes, NodeIndex& index, std::string_view key,
                     std::optional<std::string_view> label, std::optional<std::string_view> group,
                     std::uint32_t line);

// An error diagnostic with a line, as the readers report.
model::Diagnostic error_at(std::string message, std::uint32_t line);

// Removes every `c` at the end of `text`.
std::string_view strip_trailing(std::string_view text, char c);

}  // namespace zenip::format
