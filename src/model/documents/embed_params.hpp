#pragma once
// The parameter records of the embed methods: `embed.target` (the reference an embed
// block needs for a picked block) and `embed.fill` (what an embed block shows), and of
// `message.blocks` (the live blocks of a message).
#include <optional>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

// `embed.target`.
struct EmbedTargetParams {
  std::string document;
  std::string from;   // the page that is to hold the embed
  std::string page;   // the page to embed from
  std::string block;  // its block, by key or id
  bool operator==(const EmbedTargetParams&) const = default;
};
const record::Struct& describe(record::Tag<EmbedTargetParams>);

// `embed.fill`: no `page` for an embed block in a conversation message.
struct EmbedFillParams {
  std::string document;
  std::optional<std::string> page;
  std::string source;
  bool operator==(const EmbedFillParams&) const = default;
};
const record::Struct& describe(record::Tag<EmbedFillParams>);

// `message.blocks`: the live blocks of one message of a conversation (`message` is the
// thread's own id for its first message, a reply's id for a reply).
struct MessageBlocksParams {
  std::string comment;
  std::string message;
  bool operator==(const MessageBlocksParams&) const = default;
};
const record::Struct& describe(record::Tag<MessageBlocksParams>);

}  // namespace zenip::model

// Their codecs are made in model/documents/embed_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EmbedTargetParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EmbedFillParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::MessageBlocksParams);
