#pragma once
// The part of a view block a message points at ("page:<id>", "group:<value>",
// "column:<property>"), read against the rows the rendered block carries and written in
// the canonical form the pages use, with the view's layout and the level meant. Used by
// the references of messages (message_references.cpp); pure, no lock, no files.
#include <string_view>

#include "model/shared/anchor.hpp"
#include "model/pages/page.hpp"

namespace zenip::server {

// Completes `anchor` (a block anchor without a quote, its `view` cleared by the caller)
// for `block`, a rendered block of page `page` of document `document_id`. Does nothing
// when the block is no view block with data. With `agent_author` set, a part that names
// nothing fails with a message that says how to list the valid ones; otherwise it is
// kept as written.
void complete_view_part(model::AnchorBlock& anchor, const model::PageBlock& block, bool agent_author,
                        std::string_view document_id, std::string_view page);

}  // namespace zenip::server
