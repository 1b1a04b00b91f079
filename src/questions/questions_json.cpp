/*
 * Flattens a read block together with the human's draft into one record, from which both the JSON
 * form and the list of a message's blocks are made.
 */
#include "questions/questions_json.hpp"

#include "core/record.hpp"
#include "questions/fenced_blocks.hpp"

namespace zenip::questions {
model::QuestionsBlockData questions_block_data(const QuestionsBlock& block, const std::optional<model::AnswerMap>& draft) {
  return {block.id, block.answered, block.closed, block.closed_reason, block.questions, draft};
}

json::value questions_block_json(const QuestionsBlock& block, const std::optional<model::AnswerMap>& draft) {
  return record::to_value(questions_block_data(block, draft));
}

std::vector<model::QuestionsReadBlock> read_questions_blocks(std::string_view body) {
  std::vector<model::QuestionsReadBlock> blocks;
  for (const auto& fenced : find_fenced_blocks(body)) {
    if (fenced.info != "questions") continue;
    // The blocks get no draft here. One that reads with errors is listed all the same, since its
    // diagnostics are not looked at.
    blocks.push_back({block_body(fenced), questions_block_data(read_questions_block(fenced.text), std::nullopt)});
  }
  return blocks;
}

}  // namespace zenip::questions
