#pragma once
// The answers of `transition.status` and `transition.finish`: whether a transition is
// pending and, for the status, one entry per change it will make, with the values it
// leaves behind. Only written.
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"

namespace zenip::model {

struct TransitionEntry {
  std::string id;
  std::string label;
  std::string area;
  // Each key with the value it has after the transition, in the handler's order;
  // written as two-element arrays.
  std::vector<std::pair<std::string, json::value>> after;
  bool operator==(const TransitionEntry&) const = default;
};
const record::Struct& describe(record::Tag<TransitionEntry>);

// `transition.status`: no entries when none is pending.
struct TransitionStatus {
  bool pending = false;
  std::vector<TransitionEntry> entries;
  bool operator==(const TransitionStatus&) const = default;
};
const record::Struct& describe(record::Tag<TransitionStatus>);

// `transition.finish`: the transition is over, so never pending.
struct TransitionFinished {
  bool pending = false;
  bool operator==(const TransitionFinished&) const = default;
};
const record::Struct& describe(record::Tag<TransitionFinished>);

}  // namespace zenip::model

// Their codecs are made in model/dictation/transition.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TransitionEntry);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TransitionStatus);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TransitionFinished);
