/*
 * Gives the session and live status events their key tables, built once per type in a static of
 * its `describe`, and makes their codecs after the overloads. Three of the seven payloads have no
 * keys, so for them the kind of the event carries the whole message.
 */
#include "model/events/event_session.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<SessionCreated>) {
  static const Struct s = variant_structure("EventPayload::SessionCreated", {
      field<&SessionCreated::session>("session"),
  });
  return s;
}

const Struct& describe(Tag<SessionUpdated>) {
  static const Struct s = variant_structure("EventPayload::SessionUpdated", {
      field<&SessionUpdated::session>("session"),
  });
  return s;
}

const Struct& describe(Tag<SessionClosed>) {
  // The empty list matches a struct without fields; which session was closed is for the envelope
  // to say.
  static const Struct s = variant_structure("EventPayload::SessionClosed", {});
  return s;
}

const Struct& describe(Tag<ListenersChanged>) {
  static const Struct s = variant_structure("EventPayload::ListenersChanged", {
      field<&ListenersChanged::count>("count", usize),
  });
  return s;
}

const Struct& describe(Tag<SettingsChanged>) {
  static const Struct s = variant_structure("EventPayload::SettingsChanged", {});
  return s;
}

const Struct& describe(Tag<AgentStatus>) {
  // Without a `pane` the key is left out, which readers take as the agent that gets the session's
  // pushes.
  static const Struct s = variant_structure("EventPayload::AgentStatus", {
      field<&AgentStatus::status>("status"),
      field<&AgentStatus::pane>("pane", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<StatusesChanged>) {
  static const Struct s = variant_structure("EventPayload::StatusesChanged", {});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::SessionCreated);
ZENIP_CODEC_MADE_HERE(zenip::model::SessionUpdated);
ZENIP_CODEC_MADE_HERE(zenip::model::SessionClosed);
ZENIP_CODEC_MADE_HERE(zenip::model::ListenersChanged);
ZENIP_CODEC_MADE_HERE(zenip::model::SettingsChanged);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentStatus);
ZENIP_CODEC_MADE_HERE(zenip::model::StatusesChanged);
