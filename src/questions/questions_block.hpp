#pragma once
// Questions blocks: a fenced block whose info word is "questions", in a page or a
// message, in which an agent asks the human questions with suggested answers. Its body
// is YAML of the small subset of yaml.hpp: `id`, `questions` (each with `id`,
// `question`, `header`, `context`, `options`, `multi` and the human's `answer`,
// `other`, `note`, `dismissed`), `answered`, `closed` and `closed_reason`. This is the
// one reader of the format; nobody else reads a block's YAML.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/diagram.hpp"
#include "model/questions/question.hpp"

namespace zenip::questions {

struct QuestionsBlock {
  std::vector<model::BlockQuestion> questions;
  std::vector<model::Diagnostic> diagnostics;  // lines within the block's text, from 1
  std::optional<std::string> id;
  std::optional<std::string> answered;
  std::optional<std::string> closed;
  std::optional<std::string> closed_reason;
};

// Never fails: every problem is a diagnostic, and the records hold what could be read.
// A block with any error diagnostic is unreadable to its callers.
QuestionsBlock read_questions_block(std::string_view text);

// The answer cleaned: blank `other` and `note` dropped (a note also without a choice
// or an `other`), both trimmed, `dismissed` kept only without a choice or an `other`.
model::Answer normalize_answer(model::Answer answer);

// What a block still waiting for the human shows: nothing when it is closed, has an
// error or nothing is open.
std::optional<model::QuestionsBlockSummary> open_questions_summary(std::string_view text);

}  // namespace zenip::questions
