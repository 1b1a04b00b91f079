#pragma once
// The human's half-done answers of a page's questions block, kept in the store so they
// survive a reload of the page (`questions.draft`).
#include "model/questions/question_params.hpp"

namespace zenip::server {

class ServerState;

// Replaces the block's draft by the answers that say something; none left removes it.
// Fails "unknown document `x`".
void handle_questions_draft(ServerState& state, const model::QuestionsDraftParams& params);

}  // namespace zenip::server
