#pragma once
// The answers of the session methods that are not the session itself: an activity
// report that changed nothing, and what probing or revealing an agent's pane found.
#include <optional>
#include <string>
#include <variant>

#include "core/record.hpp"
#include "model/shared/agent.hpp"
#include "model/sessions/session_params.hpp"

namespace zenip::model {

// session.activity when no session was the caller's to change: {"kept": true}.
struct ActivityKept {
  bool kept = true;
  bool operator==(const ActivityKept&) const = default;
};
const record::Struct& describe(record::Tag<ActivityKept>);

// session.activity: the last session changed, else that nothing was.
using ActivityResult = std::variant<SessionResult, ActivityKept>;
const record::Union& describe(record::Tag<ActivityResult>);

// session.probe: the agent's identity as the transport tells it, or why it could not
// be reached (`gone` when its pane no longer exists).
struct ProbeResult {
  std::optional<AgentIdentity> agent;
  bool reachable = false;
  std::optional<bool> gone;
  std::optional<std::string> error;
  bool operator==(const ProbeResult&) const = default;
};
const record::Struct& describe(record::Tag<ProbeResult>);

// session.reveal: focused, with the terminal the agent runs in (null when unknown)
// and whether its window was raised; or not focused and why.
struct RevealResult {
  bool focused = false;
  std::optional<std::string> error;
  std::optional<std::string> terminal;  // left out when not focused
  bool raised = false;                  // left out when not focused
  bool operator==(const RevealResult&) const = default;
};
const record::Struct& describe(record::Tag<RevealResult>);

}  // namespace zenip::model

// Their codecs are made in model/sessions/session_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ActivityKept);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ActivityResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ProbeResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RevealResult);
