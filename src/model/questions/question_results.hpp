#pragma once
// The answers of the questions methods, and the form of a questions block the pages
// read for a page's block, a message's block and `questions.read`.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"
#include "model/conversations/comment.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/questions/question.hpp"
#include "model/questions/question_params.hpp"

namespace zenip::model {

// A questions block as the pages draw it: `id`, `answered`, `closed` and
// `closed_reason` are null when absent, `draft` (the human's drafted answers) too.
struct QuestionsBlockData {
  std::optional<std::string> id;
  std::optional<std::string> answered;
  std::optional<std::string> closed;
  std::optional<std::string> closed_reason;
  std::vector<BlockQuestion> questions;
  std::optional<AnswerMap> draft;
  bool operator==(const QuestionsBlockData&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsBlockData>);

// One block of `questions.read`: its body between the fences (the `base` of an
// answer) and its form.
struct QuestionsReadBlock {
  std::string source;
  QuestionsBlockData data;
  bool operator==(const QuestionsReadBlock&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsReadBlock>);

struct QuestionsReadResult {
  std::vector<QuestionsReadBlock> blocks;
  bool operator==(const QuestionsReadResult&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsReadResult>);

// `questions.open`: the blocks waiting for the human.
struct QuestionsOpenResult {
  std::vector<QuestionsBlockEntry> blocks;
  bool operator==(const QuestionsOpenResult&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsOpenResult>);

// `questions.send` and a page's `questions.dismiss`: the block's new text, its hash
// and how many merge conflicts writing it met.
struct QuestionsSendResult {
  std::string source;
  std::string hash;
  std::uint64_t conflicts = 0;
  bool operator==(const QuestionsSendResult&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsSendResult>);

// `questions.answer` and a message's `questions.dismiss`: the thread, its address,
// then the answered block's new text.
struct QuestionsAnswerResult {
  CommentResult thread;
  std::string source;
  bool operator==(const QuestionsAnswerResult&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsAnswerResult>);

using QuestionsDismissResult = std::variant<QuestionsSendResult, QuestionsAnswerResult>;
const record::Union& describe(record::Tag<QuestionsDismissResult>);

// `questions.close` of a page's blocks: the closed blocks' ids (else keys).
struct QuestionsPageClosed {
  std::vector<std::string> closed;
  std::string document;
  std::string page;
  bool operator==(const QuestionsPageClosed&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsPageClosed>);

// `questions.close` of a message's blocks: their labels, the thread's address and the
// thread.
struct QuestionsMessageClosed {
  std::vector<std::string> closed;
  std::string url;
  Comment comment;
  bool operator==(const QuestionsMessageClosed&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsMessageClosed>);

using QuestionsCloseResult = std::variant<QuestionsPageClosed, QuestionsMessageClosed>;
const record::Union& describe(record::Tag<QuestionsCloseResult>);

// `questions.draft`: always {"saved": true}.
struct QuestionsDraftResult {
  bool saved = true;
  bool operator==(const QuestionsDraftResult&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsDraftResult>);

// Where an agent's questions go (model/decoded/decoded.hpp's Place, which the hook reads back),
// as `questions.place` writes it: every member, null when it has no value.
struct QuestionsPlace {
  std::string session;
  std::string name;
  bool lead = false;
  bool subagent = false;
  std::optional<std::string> thread;
  std::optional<std::string> title;
  std::optional<std::string> document;
  bool operator==(const QuestionsPlace&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsPlace>);

// `questions.place`: the place when the caller works in a live session.
struct QuestionsPlaceResult {
  bool handled = false;
  std::optional<QuestionsPlace> place;
  bool operator==(const QuestionsPlaceResult&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsPlaceResult>);

}  // namespace zenip::model

// Their codecs are made in model/questions/question_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsBlockData);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsReadBlock);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsReadResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsOpenResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsSendResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsAnswerResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsDismissResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsPageClosed);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsMessageClosed);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsCloseResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsDraftResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsPlaceResult);
