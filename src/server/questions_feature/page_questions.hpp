#pragma once
// Questions blocks in the pages of a book: the human sends a block's answers
// (`questions.send`) or sets its questions aside, an agent closes blocks. The answers
// and closings are written into the page file between the block's own fence lines,
// merged with whatever changed on disk since the human's page was rendered.
#include "model/questions/question_params.hpp"
#include "model/questions/question_results.hpp"

namespace zenip::server {

class ServerState;

// The block's new text, its hash and the merge's conflict count; queues `questions_answered`, then `edit_conflict` when
// the merge had conflicts, and forgets the block's draft.
model::QuestionsSendResult handle_questions_send(ServerState& state, const model::QuestionsSendParams& params);

// Page case of `questions.close`: the closed blocks, the document and the page. No event; the store does
// not change.
model::QuestionsPageClosed close_page_questions_block(ServerState& state, const model::QuestionsCloseParams& params);

// Page case of `questions.dismiss`: the block's unanswered questions sent as dismissed.
model::QuestionsSendResult handle_page_questions_dismiss(ServerState& state, const model::QuestionsDismissParams& params);

}  // namespace zenip::server
