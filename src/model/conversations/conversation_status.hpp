#pragma once
// How a conversation stands, as the pages show it in its status line and sort it into
// groups: worked out by the server for every conversation of a document and sent with
// the document in method results. Only written, into in-memory values; never stored.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/record.hpp"
#include "core/time.hpp"
#include "model/shared/agent.hpp"
#include "model/shared/condition.hpp"

namespace zenip::model {

// Where the conversation stands.
enum class ConversationState { working, waits_for_machine, waits_for_human, done, unclear };
const record::Enum& describe(record::Tag<ConversationState>);

// The group the pages sort the conversation into.
enum class ConversationGroup { needs, quiet, working, waiting, open };
const record::Enum& describe(record::Tag<ConversationGroup>);

// What the agent of the conversation does with it.
enum class ConversationActivity {
  starting,
  unstarted,
  announced,
  unjoined,
  working,
  asking,
  questions,
  holding,
  stalled,
  busy,
  delivered,
  waiting,
  sending,
  unattended,
  resting,
  silent,
};
const record::Enum& describe(record::Tag<ConversationActivity>);

// A delegate announced for the conversation that has not joined yet: `by` starts `name`.
struct Announced {
  std::string name;
  std::string by;
  bool operator==(const Announced&) const = default;
};
const record::Struct& describe(record::Tag<Announced>);

// The next check the server will send: the check's keys, then whom and what.
struct Due {
  Ask ask;
  std::string to;
  std::string prompt;  // the text the agent will receive
  bool operator==(const Due&) const = default;
};
const record::Struct& describe(record::Tag<Due>);

// Shows the block `block` of the page `page`.
struct ButtonOpen {
  std::string label;
  std::string page;
  std::string block;
  bool operator==(const ButtonOpen&) const = default;
};
const record::Struct& describe(record::Tag<ButtonOpen>);

// Sets the property `name` of the page `page` to `value`.
struct ButtonSet {
  std::string label;
  std::string page;
  std::string name;
  std::string value;
  bool operator==(const ButtonSet&) const = default;
};
const record::Struct& describe(record::Tag<ButtonSet>);

// One action the status line offers, tagged by `kind`.
using Button = std::variant<ButtonOpen, ButtonSet>;
const record::Union& describe(record::Tag<Button>);

struct ConversationStatus {
  ConversationState state = ConversationState::unclear;
  ConversationGroup group = ConversationGroup::open;
  std::optional<std::string> label;  // the status line's short word
  time::Timestamp since;
  std::string text;  // the status line's sentence; may be empty
  bool news = false;
  std::optional<ConversationActivity> activity;
  std::optional<AgentIdentity> agent;
  std::optional<std::string> delegate;
  bool warning = false;
  std::optional<std::uint32_t> place;  // place in line; 0 is a place too
  bool runs = false;
  std::optional<Announced> announced;
  std::optional<Due> due;
  std::optional<Button> button;
  bool operator==(const ConversationStatus&) const;
};
const record::Struct& describe(record::Tag<ConversationStatus>);

}  // namespace zenip::model

// Their codecs are made in model/conversations/conversation_status.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationState);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationGroup);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationActivity);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Announced);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Due);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ButtonOpen);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ButtonSet);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Button);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ConversationStatus);
