#include "questions/questions_json.hpp"

#include "core/record.hpp"
#include "model/diagram.hpp"
#include "questions/fenced_blocks.hpp"

namespace zenip::questions {
namespace {

json::value text_or_null(const std::optional<std::string>& text) {
  return text ? json::value(*text) : json::value(nullptr);
}

}  // namespace

json::value questions_block_json(const QuestionsBlock& block, const std::optional<model::AnswerMap>& draft) {
  json::array questions;
  for (const auto& question : block.questions) questions.push_back(record::to_value(question));
  json::value drafted = nullptr;
  if (draft) {
    json::object answers;
    for (const auto& [id, answer] : *draft) answers[id] = record::to_value(answer);
    drafted = std::move(answers);
  }
  return json::object{{"id", text_or_null(block.id)},
                      {"answered", text_or_null(block.answered)},
                      {"closed", text_or_null(block.closed)},
                      {"closed_reason", text_or_null(block.closed_reason)},
                      {"questions", std::move(questions)},
                      {"draft", std::move(drafted)}};
}

json::array read_questions_blocks(std::string_view body) {
  json::array blocks;
  for (const auto& fenced : find_fenced_blocks(body)) {
    if (fenced.info != "questions") continue;
    blocks.push_back(json::object{{"source", block_body(fenced)},
                                  {"data", questions_block_json(read_questions_block(fenced.text), std::nullopt)}});
  }
  return blocks;
}

}  // namespace zenip::questions
