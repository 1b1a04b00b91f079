/*
 * Gives each parameter record its field table, which pairs a wire key with a struct member and is
 * what reading a request, by key or by position, works from. A `describe` overload is picked by
 * its `Tag` type, builds its table on the first call in a function-local static and returns that
 * same object ever after. The order of the `field` lines is the array form's order, so moving or
 * inserting one changes what positional requests mean. The codecs at the end are made once here
 * for the types the header declares.
 */
#include "model/agents/agent_params.hpp"

namespace zenip::model {

using namespace record;

// Left out, `transport` stays `Transport::herdr`, `kinds` stays empty and `agent_info` is the
// empty identity, all from the member initialisers of the struct.
const Struct& describe(Tag<SessionAttachParams>) {
  using P = SessionAttachParams;
  static const Struct s = structure("SessionAttachParams", {
      field<&P::target>("target"),
      field<&P::agent>("agent"),
      field<&P::transport>("transport", defaulted),
      field<&P::kinds>("kinds", defaulted),
      field<&P::agent_info>("agent_info", defaulted),
      field<&P::name>("name"),
      field<&P::parent>("parent"),
      field<&P::thread>("thread"),
      field<&P::task>("task"),
  });
  return s;
}

const Struct& describe(Tag<DetachParams>) {
  using P = DetachParams;
  static const Struct s = structure("DetachParams", {
      field<&P::target>("target"),
      field<&P::name>("name"),
      field<&P::agent>("agent", defaulted),
  });
  return s;
}

// By position `agent` is item 4 and `as` item 5, counted from 0, so an array that gives `as` has
// to hold an identity before it.
const Struct& describe(Tag<ActivityParams>) {
  using P = ActivityParams;
  static const Struct s = structure("ActivityParams", {
      field<&P::target>("target"),
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::note>("note"),
      field<&P::agent>("agent", defaulted),
      field<&P::as>("as"),
  });
  return s;
}

// Two identities meet here: `agent` carries no `defaulted`, while `caller` does and may be left
// out.
const Struct& describe(Tag<AgentAddParams>) {
  using P = AgentAddParams;
  static const Struct s = structure("AddParams", {
      field<&P::session>("session"),
      field<&P::name>("name"),
      field<&P::agent>("agent"),
      field<&P::task>("task"),
      field<&P::thread>("thread"),
      field<&P::worktree>("worktree"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<AgentListParams>) {
  using P = AgentListParams;
  static const Struct s = structure("ListParams", {
      field<&P::session>("session"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<AgentRemoveParams>) {
  using P = AgentRemoveParams;
  static const Struct s = structure("RemoveParams", {
      field<&P::session>("session"),
      field<&P::name>("name"),
  });
  return s;
}

const Struct& describe(Tag<AssignParams>) {
  using P = AssignParams;
  static const Struct s = structure("AssignParams", {
      field<&P::session>("session"),
      field<&P::name>("name"),
      field<&P::thread>("thread"),
  });
  return s;
}

const Struct& describe(Tag<ForwardParams>) {
  using P = ForwardParams;
  static const Struct s = structure("ForwardParams", {
      field<&P::comment>("comment"),
      field<&P::to>("to"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

// Here `session` is a plain string, not an optional one as in the list, remove and assign records.
const Struct& describe(Tag<ScreenParams>) {
  using P = ScreenParams;
  static const Struct s = structure("ScreenParams", {
      field<&P::session>("session"),
      field<&P::name>("name"),
  });
  return s;
}

const Struct& describe(Tag<HookParams>) {
  using P = HookParams;
  static const Struct s = structure("HookParams", {
      field<&P::event>("event"),
      field<&P::input>("input"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

// `caller` comes first, unlike in the other records, so `session_id` is item 1 of an array.
const Struct& describe(Tag<UnansweredParams>) {
  using P = UnansweredParams;
  static const Struct s = structure("UnansweredParams", {
      field<&P::caller>("caller", defaulted),
      field<&P::session_id>("session_id"),
  });
  return s;
}

}  // namespace zenip::model

// Each line pairs with a `ZENIP_CODEC_MADE_ELSEWHERE` in the header; a new record needs both.
ZENIP_CODEC_MADE_HERE(zenip::model::SessionAttachParams);
ZENIP_CODEC_MADE_HERE(zenip::model::DetachParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ActivityParams);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentAddParams);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentListParams);
ZENIP_CODEC_MADE_HERE(zenip::model::AgentRemoveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::AssignParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ForwardParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ScreenParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HookParams);
ZENIP_CODEC_MADE_HERE(zenip::model::UnansweredParams);
