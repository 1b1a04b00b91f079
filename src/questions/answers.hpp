#pragma once
// Writing the human's answers into a questions block, and closing a block without
// answers. Both rewrite the block's text line by line: the lines of the keys they own
// (the block's `answered`, `closed`, `closed_reason`; each question's `answer`, `other`,
// `note`, `dismissed`) are replaced, every other line stays exactly as written,
// comments and unknown keys included.
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/questions/question.hpp"

namespace zenip::questions {

struct WrittenAnswers {
  std::string text;                      // the block's new text
  std::vector<model::Answered> answered;  // the questions to report to the agent
};

// `answers` keyed by question id; missing questions count as unanswered. `now` is
// written as given. Fails with "the questions block does not read, line L: M" when the
// block has an error.
std::expected<WrittenAnswers, std::string> write_questions_answers(
    std::string_view text, const std::map<std::string, model::Answer>& answers, std::string_view now);

// Writes `closed` with `now` and, when the reason has words, `closed_reason`. Refuses an
// answered block: "the questions are answered already".
std::expected<std::string, std::string> close_questions_block(std::string_view text, std::string_view reason,
                                                              std::string_view now);

// A text as an item of a YAML flow list: bare when plain and free of "[]{},".
std::string flow_list_item(std::string_view text);

// An answer in words, as the agent's push shows it.
std::string answer_words(const model::BlockQuestion& question, const model::Answer& answer);

}  // namespace zenip::questions
