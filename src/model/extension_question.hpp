#pragma once
// The bodies the GitHub browser extension sends: a question about lines of a pull
// request's diff, and the ask for the conversation of that pull request's review.
// Unknown keys are ignored; `path` and `anchor` read null as none.
#include <cstdint>
#include <optional>
#include <string>

#include "core/record.hpp"
#include "model/anchor.hpp"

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

}  // namespace zenip::model
