#pragma once
// The human's half-done answers of a page's questions block, kept in the store so they
// survive a reload of the page (`questions.draft`).
#include "model/page.hpp"
#include "model/question_params.hpp"

namespace zenip::server {

class ServerState;

// Replaces the block's draft by the answers that say something; none left removes it.
// Fails "unknown document `x`".
void handle_questions_draft(ServerState& state, const model::QuestionsDraftParams& params);

// Fills the page's questions blocks for the pages' form: one part per question (its
// id, labelled by its header or else its question), the reading's diagnostics, and
// the block's JSON form with the human's draft for it.
void fill_page_questions_blocks(ServerState& state, model::PageView& view);

}  // namespace zenip::server
