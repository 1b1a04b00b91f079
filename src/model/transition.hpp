#pragma once
// The entries of the `transition.status` answer: one change a pending transition will
// make, with the values it leaves behind. Only written.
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

}  // namespace zenip::model

// Their codecs are made in model/transition.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::TransitionEntry);
