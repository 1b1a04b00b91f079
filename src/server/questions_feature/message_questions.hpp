#pragma once
// Questions blocks inside agents' conversation messages: the human answers one
// (`questions.answer`), the agent closes some (`questions.close` without a page). Both
// rewrite the stored message under one hold of the state lock, so the text cannot change
// between the check and the change, and broadcast the thread.
#include <string>
#include <vector>

#include "model/questions/question_params.hpp"
#include "model/questions/question_results.hpp"
#include "questions/fenced_blocks.hpp"

namespace zenip::server {

class ServerState;

// The fenced blocks of a message whose info word is exactly "questions", in text order.
std::vector<questions::FencedBlock> message_questions_blocks(std::string_view body);

// The thread after the change, its address and the answered block's new text.
model::QuestionsAnswerResult handle_questions_answer(ServerState& state, const model::QuestionsAnswerParams& params);

// Message case of `questions.dismiss`: the block's unanswered questions (those named,
// or all) set aside through `questions.answer`.
model::QuestionsAnswerResult handle_message_questions_dismiss(ServerState& state, const model::QuestionsDismissParams& params);

// The answers a dismissal sends: each question's current answer, with the selected
// questions that have neither a choice nor an `other` dismissed.
model::AnswerMap dismissed_answers(std::string_view block_text, const std::optional<std::vector<std::string>>& questions);

// Message case: the closed blocks' labels, the thread's address and the thread.
model::QuestionsMessageClosed handle_message_questions_close(ServerState& state, const model::QuestionsCloseParams& params);

}  // namespace zenip::server
