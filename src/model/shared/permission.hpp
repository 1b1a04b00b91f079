#pragma once
// Permission requests: an agent tool that wants to use a tool needing the human's
// consent asks through its hook, and the server keeps the ask as a request of the
// session until it is settled, by the human in the pages, by the server when nobody
// decided in time or nobody waits any more, or at the agent's own terminal.
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/held.hpp"
#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/enums.hpp"

namespace zenip::model {

// One answer a request offers.
struct PermissionOption {
  std::string id;     // unique within its request: "once", "always-0", "deny"
  std::string label;  // the button's text
  Behavior behavior = Behavior::allow;
  std::optional<std::string> rule;   // the standing rule(s) or directories it adds, joined by ", "
  std::optional<std::string> place;  // where the agent tool keeps that rule, in words
  bool operator==(const PermissionOption&) const = default;
};
const record::Struct& describe(record::Tag<PermissionOption>);

// How a request was settled; set once and never changed.
struct PermissionDecision {
  std::optional<std::string> option;  // the chosen option's id; none unless the human chose
  Behavior behavior = Behavior::deny;
  std::optional<std::string> label;    // the chosen option's label
  std::optional<std::string> message;  // words for the agent
  DecidedBy by = DecidedBy::human;
  time::Timestamp at;
  bool operator==(const PermissionDecision&) const = default;
};
const record::Struct& describe(record::Tag<PermissionDecision>);

// The sentence an expired request tells the agent.
inline constexpr std::string_view permission_expired_message =
    "The human has not decided in zenip yet. Ask again later, or go on without it.";

struct PermissionRequest {
  std::string id;                   // "p" and the store's counter, "p12"
  std::optional<std::string> key;   // the asker's own name for this ask
  std::string collaborator;         // the asking agent (or subagent) by name
  std::optional<std::string> thread;
  std::string tool;
  std::optional<std::string> summary;
  json::value input;  // the tool's input, kept whole; null when none
  std::vector<PermissionOption> options;
  time::Timestamp asked_at;
  time::Timestamp expires_at;  // 24 hours after `asked_at`
  std::optional<PermissionDecision> decision;  // none while open
  bool operator==(const PermissionRequest&) const;
};
const record::Struct& describe(record::Tag<PermissionRequest>);

// How long a request stays open before it lapses.
inline constexpr std::int64_t permission_lifetime_secs = 86'400;

// Payload of the event kind "permission_requested": the request just added, open.
struct PermissionRequested {
  zenip::Held<PermissionRequest> request;
  bool operator==(const PermissionRequested&) const = default;
};
const record::Struct& describe(record::Tag<PermissionRequested>);

// Payload of the event kind "permission_decided": the request as settled.
struct PermissionDecided {
  zenip::Held<PermissionRequest> request;
  bool operator==(const PermissionDecided&) const = default;
};
const record::Struct& describe(record::Tag<PermissionDecided>);

}  // namespace zenip::model

// Their codecs are made in model/shared/permission.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionOption);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionDecision);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionRequest);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionRequested);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PermissionDecided);
