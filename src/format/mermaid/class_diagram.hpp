#pragma once
// The class reader: a light, line-based reading of a Mermaid class diagram into one
// node per class (members as written, annotation as stereotype, namespace as group,
// the lines it spans) and one edge per relation, with errors for braces that do not
// pair up. It also reads every kind without a reader of its own (state, entity,
// journey...): what fits the class syntax there yields nodes and edges, the rest is
// passed over, and a stray `}` is an error only in a class diagram.
//
// Relation operators are tried by row, not by position: "Zoo--Bar" holds `o--`
// before it is searched for `--`, so it reads as an aggregation from Zo to Bar.
#include <optional>
#include <string>
#include <string_view>

#include "model/shared/diagram.hpp"

namespace zenip::format::mermaid {

// Reads the outline's `kind` (set by the caller); replaces its nodes with the classes
// read and appends the relations and errors read. Never fails.
void parse_class_diagram(model::DiagramOutline& outline, std::string_view text);

// The trimmed text between `<<` and a later `>>`, or none.
std::optional<std::string> read_annotation(std::string_view text);

// One side of a relation without its quoted multiplicity and trailing `;`.
std::string read_relation_end(std::string_view text);

// Starts with a letter or `_`; then letters, numbers, `.`, `~` and `_` only.
bool is_class_name(std::string_view text);

}  // namespace zenip::format::mermaid
