#pragma once
// The peek panel as the reading place keeps it beside a conversation: the message's
// places it was opened on and which of them, the file it shows (another one after a
// pick in its folders, or on another branch) and the failure it showed. Written by the
// pages (web/src/peek/panel.ts) in this order. The server keeps the value whole, as
// the JSON the pages sent (the reading's `peek`); this record is the pages' type of it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

// A place of a project's file that a conversation's message points at.
struct PeekPlace {
  std::string root;
  std::string path;
  std::optional<std::uint32_t> line;
  std::optional<std::uint32_t> last_line;  // of a range of lines from `line` (written `lastLine`)
  bool operator==(const PeekPlace&) const = default;
};
const record::Struct& describe(record::Tag<PeekPlace>);

// A file of a project shown in the peek: on a branch or at a commit when not the
// checked-out one.
struct PeekShownFile {
  std::string root;
  std::string path;
  std::optional<std::string> branch;
  std::optional<std::string> at;
  bool operator==(const PeekShownFile&) const = default;
};
const record::Struct& describe(record::Tag<PeekShownFile>);

// What the peek shows, by its `kind`: a file is the one kind today.
using PeekShown = std::variant<PeekShownFile>;
const record::Union& describe(record::Tag<PeekShown>);

struct PeekState {
  std::string comment;  // the conversation it was opened from
  std::vector<PeekPlace> places;
  std::uint32_t index = 0;  // of `places`
  PeekShown shown;
  bool at_place = false;  // it shows `places[index]` (written `atPlace`, as the pages name it)
  bool blink = false;    // whether the place is lit when shown; the pages keep false
  std::optional<std::string> error;
  bool operator==(const PeekState&) const = default;
};
const record::Struct& describe(record::Tag<PeekState>);

}  // namespace zenip::model

// Their codecs are made in model/documents/peek_state.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekShownFile);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekShown);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PeekState);
