#pragma once
// Anchors: where inside a document a reference, a conversation or a review question
// points. The record that carries an anchor names the document (a reference's `page`,
// `diagram` or `file`); the anchor never does.
//
// `Anchor` is a union tagged by `type`: node, edge, point, source, block, message,
// document. A block anchor may narrow the block down to marks on its picture
// (`Region`), a moment of its recording (`TimeSpan`) or a level of a view
// (`ViewLevel`); a source anchor may name the side of a diff (`Side`).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

// The side of a diff that line numbers belong to: `old` the lines the change removed,
// `new` the file after the change.
enum class Side { old_side, new_side };
const record::Enum& describe(record::Tag<Side>);

// A mark on a picture, in shares of its width and height from 0 to 1: a frame with
// `w` and `h`, else a point.
struct Region {
  double x = 0;
  double y = 0;
  std::optional<double> w;
  std::optional<double> h;
  bool operator==(const Region&) const = default;
};
const record::Struct& describe(record::Tag<Region>);

// A moment (no `end`) or a stretch of a recording, in seconds.
struct TimeSpan {
  double start = 0;
  std::optional<double> end;
  bool operator==(const TimeSpan&) const = default;
};
const record::Struct& describe(record::Tag<TimeSpan>);

// Where in a view block a reference points: the view's layout (board, list, table)
// and the level meant ("column Done", "card Plan"); no level: the whole view.
struct ViewLevel {
  std::string layout;
  std::optional<std::string> level;
  bool operator==(const ViewLevel&) const = default;
};
const record::Struct& describe(record::Tag<ViewLevel>);

// A node of a diagram, or a keyed element of a drawing.
struct AnchorNode {
  std::string key;
  bool operator==(const AnchorNode&) const = default;
};
const record::Struct& describe(record::Tag<AnchorNode>);

// An arrow between two nodes; `index` picks one of several arrows between the same
// two nodes, counted from 0 (users take an absent index as 0).
struct AnchorEdge {
  std::string from{};
  std::string to{};
  std::optional<std::string> label{};
  std::optional<std::uint32_t> index{};
  bool operator==(const AnchorEdge&) const = default;
};
const record::Struct& describe(record::Tag<AnchorEdge>);

// A free point on a diagram's canvas, in pixels at 100 % zoom.
struct AnchorPoint {
  double x = 0;
  double y = 0;
  bool operator==(const AnchorPoint&) const = default;
};
const record::Struct& describe(record::Tag<AnchorPoint>);

// Lines of a file (or of one side of a diff), optionally characters in them.
struct AnchorSource {
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  std::optional<std::string> quote;
  std::optional<Side> side;
  std::optional<std::string> commit;   // absent: the working tree
  std::optional<std::string> excerpt;  // the lines' text when the anchor was made
  bool operator==(const AnchorSource&) const = default;
};
const record::Struct& describe(record::Tag<AnchorSource>);

// A block of a page, or something inside it.
struct AnchorBlock {
  std::string block{};
  std::optional<std::string> part{};
  std::vector<Region> regions{};
  std::optional<TimeSpan> time{};
  std::optional<std::string> checksum{};
  std::optional<std::string> quote{};
  std::optional<std::string> prefix{};
  std::optional<std::string> suffix{};
  std::optional<std::string> excerpt{};
  std::optional<ViewLevel> view{};
  bool operator==(const AnchorBlock&) const = default;
};
const record::Struct& describe(record::Tag<AnchorBlock>);

// A message of a conversation (its first message when `reply` is absent), or words
// selected in it.
struct AnchorMessage {
  std::string comment;
  std::optional<std::string> reply;
  std::optional<std::string> by;
  std::optional<std::string> quote;
  std::optional<std::string> prefix;
  std::optional<std::string> suffix;
  bool operator==(const AnchorMessage&) const = default;
};
const record::Struct& describe(record::Tag<AnchorMessage>);

// A whole document, or one named part of it (`checks`: a pull request's checks).
struct AnchorDocument {
  std::optional<std::string> part;
  bool operator==(const AnchorDocument&) const = default;
};
const record::Struct& describe(record::Tag<AnchorDocument>);

using Anchor =
    std::variant<AnchorNode, AnchorEdge, AnchorPoint, AnchorSource, AnchorBlock, AnchorMessage, AnchorDocument>;
const record::Union& describe(record::Tag<Anchor>);

// The anchor's tag: "node", "edge", ...
std::string_view anchor_type(const Anchor& anchor);

// One line naming the variant and every field, such as `Node { key: "Screen" }`;
// shown in messages that refuse an anchor of the wrong kind.
std::string debug_anchor(const Anchor& anchor);

}  // namespace zenip::model

// Their codecs are made in model/shared/anchor.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Side);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Region);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TimeSpan);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ViewLevel);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AnchorNode);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AnchorEdge);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AnchorPoint);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AnchorSource);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AnchorBlock);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AnchorMessage);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AnchorDocument);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Anchor);
