#pragma once
// The parameter records of the questions methods, shared by the server that reads them
// and the pages and command line that write them. `answers` is keyed by question id.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/agent.hpp"
#include "model/decoded/decoded.hpp"
#include "model/questions/question.hpp"

namespace zenip::model {

using AnswerMap = std::map<std::string, Answer>;

// `questions.draft`: the human's half-done answers of a page's block.
struct QuestionsDraftParams {
  std::string document;
  std::string page;
  std::string id;  // the block's id, else its key
  AnswerMap answers;
  bool operator==(const QuestionsDraftParams&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsDraftParams>);

// `questions.send`: the answers of a block in a page.
struct QuestionsSendParams {
  std::string document;
  std::string page;
  std::string block;  // the block key
  std::string base;   // the block's text as the human saw it
  AnswerMap answers;
  bool operator==(const QuestionsSendParams&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsSendParams>);

// `questions.answer`: the answers of a block in an agent's message.
struct QuestionsAnswerParams {
  std::string comment;
  std::string message;      // the thread's id for its first message, else a reply's
  std::uint64_t block = 0;  // among the message's questions blocks, from 0
  std::string base;
  AnswerMap answers;
  bool operator==(const QuestionsAnswerParams&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsAnswerParams>);

// `questions.dismiss`: a page's block (`page` present) or a message's.
struct QuestionsDismissParams {
  std::optional<std::uint64_t> index;
  std::optional<std::string> document;
  std::optional<std::string> page;
  std::optional<std::string> block;
  std::optional<std::string> comment;
  std::optional<std::string> message;
  std::optional<std::vector<std::string>> questions;
  bool operator==(const QuestionsDismissParams&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsDismissParams>);

// `questions.close`: an agent closes blocks of its message or of a page.
struct QuestionsCloseParams {
  std::string target;  // the conversation, or with `page` the document
  std::optional<std::string> message;
  std::optional<std::string> page;
  std::optional<std::string> block;
  std::string reason;
  bool operator==(const QuestionsCloseParams&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsCloseParams>);

// `questions.open`.
struct QuestionsOpenParams {
  std::string document;
  bool operator==(const QuestionsOpenParams&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsOpenParams>);

// `questions.read`: the questions blocks of a message text.
struct QuestionsReadParams {
  std::string body;
  bool operator==(const QuestionsReadParams&) const = default;
};
const record::Struct& describe(record::Tag<QuestionsReadParams>);

// `questions.place`: where the calling agent's questions go (answered by a `Place`).
struct PlaceParams {
  AgentIdentity caller;
  std::optional<std::string> session_id;  // the agent tool's own session
  std::optional<std::string> agent_id;    // a subagent's own id
  bool operator==(const PlaceParams&) const = default;
};
const record::Struct& describe(record::Tag<PlaceParams>);

}  // namespace zenip::model

// Their codecs are made in model/questions/question_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsDraftParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsSendParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsAnswerParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsDismissParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsCloseParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsOpenParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::QuestionsReadParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PlaceParams);
