#pragma once
// The JSON form of a questions block, as the pages read it for a page's block, a
// message's block and `questions.read`: `id`, `answered`, `closed`, `closed_reason`
// (null when absent), `questions` and `draft` (the human's drafted answers, or null).
#include <optional>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "model/questions/question_params.hpp"
#include "model/questions/question_results.hpp"
#include "questions/questions_block.hpp"

namespace zenip::questions {

model::QuestionsBlockData questions_block_data(const QuestionsBlock& block, const std::optional<model::AnswerMap>& draft);
json::value questions_block_json(const QuestionsBlock& block, const std::optional<model::AnswerMap>& draft);

// Every questions block of a message text, in text order: its body between the fences
// (the `base` of an answer) and its form.
std::vector<model::QuestionsReadBlock> read_questions_blocks(std::string_view body);

}  // namespace zenip::questions
