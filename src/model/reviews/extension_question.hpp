#pragma once
// The bodies the GitHub browser extension sends: a question about lines of a pull
// request's diff, and the ask for the conversation of that pull request's review.
// Unknown keys are ignored; `path` and `anchor` read null as none. Beside them the
// answers: where the question went, and the review conversation's messages.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/anchor.hpp"
#include "model/reviews/review.hpp"

namespace zenip::model {

struct Question {
  std::string pull;
  std::optional<std::string> path;
  std::optional<std::string> anchor;
  Side side = Side::new_side;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::string text;
  bool operator==(const Question&) const = default;
};
const record::Struct& describe(record::Tag<Question>);

struct ConversationParams {
  std::string pull;
  std::string since;
  bool operator==(const ConversationParams&) const = default;
};
const record::Struct& describe(record::Tag<ConversationParams>);

// Where a question went: the conversation and its message, the agent it is for (null
// when none), the file as the review's diff names it, and whether the review's
// worktree stands behind the pull request.
struct AskAnswer {
  std::string conversation;
  std::string message;
  std::optional<std::string> agent;
  std::string path;
  bool behind = false;
  bool operator==(const AskAnswer&) const = default;
};
const record::Struct& describe(record::Tag<AskAnswer>);

struct ConversationAnswer {
  std::string conversation;
  bool resolved = false;
  std::vector<ExtensionMessage> messages;
  bool operator==(const ConversationAnswer&) const = default;
};
const record::Struct& describe(record::Tag<ConversationAnswer>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/extension_question.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Question);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AskAnswer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationAnswer);
