#pragma once
// What a notice about an agent's settings reports as switched: one setting (model,
// effort or permission mode), its values before and after, and how the switch went.
// Notices of kind "switched", "not_switched" and "stopped" carry one in `change`.
#include <optional>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

struct Change {
  std::optional<std::string> setting;  // "model", "effort" or "permission"; none reads as the model
  std::optional<std::string> from;     // the value before, when known
  std::optional<std::string> to;       // a model, an effort level or a permission mode
  bool pending = false;                // takes effect after the agent's current turn
  std::optional<std::string> restarted;  // what the agent was restarted with to apply it
  std::optional<std::string> by;         // the agent that switched it; none for the human
  std::optional<std::string> reason;     // why the switch failed
  bool operator==(const Change&) const = default;
};
const record::Struct& describe(record::Tag<Change>);

}  // namespace zenip::model

// Their codecs are made in model/settings/setting_change.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Change);
