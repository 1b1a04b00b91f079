#pragma once
// A page's questions blocks as the pages' form draws them, with the human's drafts
// (`questions.draft`, kept in the store) filled in.
#include "model/pages/page.hpp"

namespace zenip::server {

class ServerState;

// Fills the page's questions blocks for the pages' form: one part per question (its
// id, labelled by its header or else its question), the reading's diagnostics, and
// the block's JSON form with the human's draft for it.
void fill_page_questions_blocks(ServerState& state, model::PageView& view);

}  // namespace zenip::server
