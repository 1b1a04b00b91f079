#pragma once
// The sequence reader: a light, line-based reading of a Mermaid sequence diagram into
// one node per participant or actor (the messages it sends as its members, the `box`
// it was declared in as its group), one edge per message, and errors for blocks that
// do not close, messages without the `:` Mermaid requires, and what a `;` leaves
// unreadable. The Mermaid library does the full check.
//
// Arrows are found at the leftmost position, the longer arrow first at one position,
// so a hyphen in a sender's name followed by `x` or `)` is taken for an arrow, as
// Mermaid's own reading does.
#include <string_view>

#include "model/shared/diagram.hpp"

namespace zenip::format::mermaid {

// Replaces the outline's nodes with the participants read and appends the messages
// and errors read. Never fails.
void parse_sequence_diagram(model::DiagramOutline& outline, std::string_view text);

}  // namespace zenip::format::mermaid
