#pragma once
// Event payloads about whole sessions and the live status the pages show. Each is a
// variant of EventPayload (model/events/event.hpp); its keys follow the event's `kind`.
#include <cstdint>
#include <optional>
#include <string>

#include "core/held.hpp"
#include "core/record.hpp"
#include "model/sessions/session.hpp"

namespace zenip::model {

// "session_created": a session was made.
struct SessionCreated {
  zenip::Held<Session> session;
  bool operator==(const SessionCreated&) const = default;
};
const record::Struct& describe(record::Tag<SessionCreated>);

// "session_updated" (transient): the whole session after a change of its record.
struct SessionUpdated {
  zenip::Held<Session> session;
  bool operator==(const SessionUpdated&) const = default;
};
const record::Struct& describe(record::Tag<SessionUpdated>);

// "session_closed": the envelope's session was closed.
struct SessionClosed {
  bool operator==(const SessionClosed&) const = default;
};
const record::Struct& describe(record::Tag<SessionClosed>);

// "listeners_changed" (transient): how many pages listen now.
struct ListenersChanged {
  std::uint64_t count = 0;
  bool operator==(const ListenersChanged&) const = default;
};
const record::Struct& describe(record::Tag<ListenersChanged>);

// "settings_changed" (transient): the pages load the settings again.
struct SettingsChanged {
  bool operator==(const SettingsChanged&) const = default;
};
const record::Struct& describe(record::Tag<SettingsChanged>);

// "agent_status" (transient): the state an agent's terminal reports for it.
struct AgentStatus {
  std::string status;               // "working", "blocked", "idle", "done", or another word
  std::optional<std::string> pane;  // none: the agent that gets the session's pushes
  bool operator==(const AgentStatus&) const = default;
};
const record::Struct& describe(record::Tag<AgentStatus>);

// "statuses_changed" (transient): the pages read the session's conversation statuses again.
struct StatusesChanged {
  bool operator==(const StatusesChanged&) const = default;
};
const record::Struct& describe(record::Tag<StatusesChanged>);

}  // namespace zenip::model

// Their codecs are made in model/events/event_session.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionCreated);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionUpdated);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SessionClosed);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ListenersChanged);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SettingsChanged);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::AgentStatus);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StatusesChanged);
