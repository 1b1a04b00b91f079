#pragma once
// The settings an agent runs with and the operations that steer it from outside: its
// model, reasoning effort and permission mode as the server knows them (`Settings`),
// a change asked for while it works that waits for the end of its turn (`Pending`),
// and when it was last stopped, restarted or switched (`Control`). A collaborator
// always has a `Control`; an empty one is left out of it.
#include <optional>
#include <string>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

// Free texts: whether the agent tool takes a value shows only when a switch is made.
struct Settings {
  std::optional<std::string> model;       // "opus", "opencode/big-pickle"
  std::optional<std::string> effort;      // low, medium, high, xhigh, max
  std::optional<std::string> permission;  // supervised, edits, auto, plan, full
  bool operator==(const Settings&) const = default;
};
const record::Struct& describe(record::Tag<Settings>);

bool is_empty(const Settings& settings);

struct Pending {
  Settings settings;  // only the ones to change; written also when empty
  std::optional<std::string> by;      // the agent that asked; none: the human
  std::optional<std::string> thread;  // where the notices about the change go
  bool operator==(const Pending&) const = default;
};
const record::Struct& describe(record::Tag<Pending>);

struct Control {
  Settings settings;  // in force
  std::optional<Pending> pending;
  std::optional<time::Timestamp> stopped;     // cleared by the next delivered push
  std::optional<time::Timestamp> restarting;  // while the server drives the agent's pane
  std::optional<time::Timestamp> switched_at;
  bool operator==(const Control&) const = default;
};
const record::Struct& describe(record::Tag<Control>);

// No settings, nothing pending and no time marks.
bool is_empty(const Control& control);

}  // namespace zenip::model

// Their codecs are made in model/agents/control.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Settings);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Pending);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Control);
