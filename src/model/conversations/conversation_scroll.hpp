#pragma once
// Where the open conversation's messages stood in the conversations panel, as the
// reading place keeps it: at the newest message ("end"), or at a message at the panel's
// top edge with the share of it above the edge (and the panel's offset and width, for
// when the message is gone). Written by the pages (web/src/comments/conversation_scroll.ts)
// in this order. The server keeps the value whole, as the JSON the pages sent (the
// reading's `conversation_scroll`); this record is the pages' type of it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

enum class ConversationEnd { end };
const record::Enum& describe(record::Tag<ConversationEnd>);

struct ConversationPlace {
  std::string message;
  std::vector<std::int64_t> path;  // the part of the message within it; the pages keep it empty
  std::int64_t part = -1;          // -1: the message as a whole
  double share = 0;                // of the message above the edge, 0 to 1
  std::optional<std::int64_t> offset;  // the panel's scroll offset, CSS pixels
  std::optional<std::int64_t> width;   // the panel's width, CSS pixels
  bool operator==(const ConversationPlace&) const = default;
};
const record::Struct& describe(record::Tag<ConversationPlace>);

using ConversationScroll = std::variant<ConversationEnd, ConversationPlace>;
const record::Union& describe(record::Tag<ConversationScroll>);

}  // namespace zenip::model

// Their codecs are made in model/conversations/conversation_scroll.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationEnd);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationScroll);
