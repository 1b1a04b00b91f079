#pragma once
// Questions an agent asks the human in a questions block, the human's answers, and
// the comments waiting in the human's pending review of a pull request on GitHub.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/anchor.hpp"

namespace zenip::model {

// The human's answer to one question.
struct Answer {
  std::vector<std::string> choice;  // the picked options' labels
  std::optional<std::string> other;  // the human's own answer
  std::optional<std::string> note;   // a remark on the picked option
  bool dismissed = false;            // the human set the question aside
  bool operator==(const Answer&) const = default;
};
const record::Struct& describe(record::Tag<Answer>);

// One answered question, as the event "questions_answered" reports it.
struct Answered {
  std::string id;  // the question's id within its block
  std::string question;
  Answer answer;
  std::string text;  // the answer written out as one line
  bool operator==(const Answered&) const = default;
};
const record::Struct& describe(record::Tag<Answered>);

// One offered option of a question. Written only.
struct QuestionOption {
  std::string label;
  std::string description;  // empty when the block gives none
  bool recommended = false;
  bool operator==(const QuestionOption&) const = default;
};
const record::Struct& describe(record::Tag<QuestionOption>);

// One question of a block, as a block's summary shows it. Written only.
struct BlockQuestion {
  std::string id;
  std::string header;   // a word or two naming the question
  std::string context;  // markdown; empty when the block gives none
  std::string question;
  bool multi = false;  // several options may be picked
  std::vector<QuestionOption> options;  // empty for a question that takes a text
  Answer answer;                        // the answer given so far
  bool operator==(const BlockQuestion&) const = default;
};
const record::Struct& describe(record::Tag<BlockQuestion>);

// The keys an open questions block adds to its entry of the `questions.open` result,
// after the result's own keys. Written only, flattened.
struct QuestionsBlockSummary {
  std::optional<std::string> id;
  std::string title;
  std::uint64_t open = 0;   // questions still open
  std::uint64_t total = 0;  // questions in the block
  bool operator==(const QuestionsBlockSummary&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsBlockSummary>);

// One questions block waiting for the human, in `questions.open`: a page's block
// (`page`, `block`) or a block of an agent's message (`comment`, `message`, `index`),
// then the block's summary. Written only.
struct QuestionsBlockEntry {
  std::optional<std::string> page;
  std::optional<std::string> block;
  std::optional<std::string> comment;
  std::optional<std::string> message;
  std::optional<std::uint64_t> index;
  std::optional<std::string> agent;
  std::optional<time::Timestamp> at;
  QuestionsBlockSummary summary;
  bool operator==(const QuestionsBlockEntry&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsBlockEntry>);

// A comment in the human's pending review of a pull request on GitHub.
struct GithubDraft {
  std::string document;  // the review's document
  std::string page;
  std::string comment;  // the conversation
  std::string message;  // the message that went into the review
  std::string path;     // the file of the pull request
  Side side = Side::new_side;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::string body;    // the text sent to GitHub
  std::string url;     // the comment's address on GitHub
  std::string review;  // GitHub's id of the pending review
  std::optional<std::string> node;    // GitHub's id of the comment
  bool direct = false;                // written at the marked lines for this draft
  std::optional<std::string> thread;  // the review thread it answers in
  bool on_file = false;               // the lines lie outside the diff
  time::Timestamp created_at;
  bool operator==(const GithubDraft&) const = default;
};
const record::Struct& describe(record::Tag<GithubDraft>);

}  // namespace zenip::model

// Their codecs are made in model/questions/question.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Answer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Answered);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionOption);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BlockQuestion);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsBlockSummary);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsBlockEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubDraft);
