#pragma once
// Questions blocks in the pages of a book: the human sends a block's answers
// (`questions.send`) or sets its questions aside, an agent closes blocks. The answers
// and closings are written into the page file between the block's own fence lines,
// merged with whatever changed on disk since the human's page was rendered.
#include "core/json.hpp"
#include "model/question_params.hpp"

namespace zenip::server {

class ServerState;

// {source, hash, conflicts}; queues `questions_answered`, then `edit_conflict` when
// the merge had conflicts, and forgets the block's draft.
json::value handle_questions_send(ServerState& state, const model::QuestionsSendParams& params);

// Page case of `questions.close`: {closed, document, page}. No event; the store does
// not change.
json::value close_page_questions_block(ServerState& state, const model::QuestionsCloseParams& params);

// Page case of `questions.dismiss`: the block's unanswered questions sent as dismissed.
json::value handle_page_questions_dismiss(ServerState& state, const model::QuestionsDismissParams& params);

}  // namespace zenip::server
