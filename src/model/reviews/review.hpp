#pragma once
// A conversation's messages as the browser extension shows them beside a pull
// request on GitHub: each message with the diff lines it sits on. Only written, as
// compact text into the extension's conversation answer. (The verdict of a review
// stands with the other stored words in model/shared/enums.hpp.)
#include <cstdint>
#include <optional>
#include <string>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/anchor.hpp"
#include "model/conversations/reply.hpp"

namespace zenip::model {

// The lines of a pull request's diff that a message sits on.
struct MessageLines {
  std::string path;  // the file's path in the repository
  Side side = Side::new_side;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool operator==(const MessageLines&) const = default;
};
const record::Struct& describe(record::Tag<MessageLines>);

struct ExtensionMessage {
  std::string id;  // the conversation's id for its first message, else the reply's
  Author author = Author::user;
  std::optional<std::string> agent;  // the writing agent's name
  std::string body;
  std::optional<MessageLines> lines;
  bool working = false;  // an agent is at work on the message
  time::Timestamp at;
  bool operator==(const ExtensionMessage&) const = default;
};
const record::Struct& describe(record::Tag<ExtensionMessage>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/review.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::MessageLines);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ExtensionMessage);
