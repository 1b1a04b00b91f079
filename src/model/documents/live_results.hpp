#pragma once
// The answers of the live methods: `embed.target` (the reference an embed block needs),
// `message.blocks` (a message's live blocks, filled) and `message.render` (a message
// cut into the pieces the pages draw). Only written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/code_lines.hpp"
#include "model/shared/plugin.hpp"

namespace zenip::model {

struct EmbedTarget {
  std::string src;
  bool operator==(const EmbedTarget&) const = default;
};
const record::Struct& describe(record::Tag<EmbedTarget>);

// One live block of a message: its place among all the message's fenced blocks (from
// 0), its fence word as written, its text and the filled record.
struct LiveMessageBlock {
  std::uint64_t index = 0;
  std::string lang;
  std::string source;
  PluginRender plugin;
  bool operator==(const LiveMessageBlock&) const = default;
};
const record::Struct& describe(record::Tag<LiveMessageBlock>);

// A piece of a rendered message: either sanitized `html` (with the `code_lines` of a
// code block whose fence marks or numbers its lines), or a fenced block the page fills
// itself, by its index among the message's fenced blocks (`fence`), its fence word and
// its text.
struct MessagePiece {
  std::optional<std::uint64_t> fence;
  std::optional<std::string> lang;
  std::optional<std::string> source;
  std::optional<std::string> html;
  std::optional<CodeLines> code_lines;
  bool operator==(const MessagePiece&) const = default;
};
const record::Struct& describe(record::Tag<MessagePiece>);

struct RenderedMessage {
  std::vector<MessagePiece> blocks;
  bool operator==(const RenderedMessage&) const = default;
};
const record::Struct& describe(record::Tag<RenderedMessage>);

}  // namespace zenip::model

// Their codecs are made in model/documents/live_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::EmbedTarget);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LiveMessageBlock);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::MessagePiece);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RenderedMessage);
