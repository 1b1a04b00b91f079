/*
 * Describes the payloads about agents, queues, watches and HTTP requests as variant structures,
 * and makes their codecs. Each description is built once, on the first call of its `describe`, and
 * shared from then on. The `kind` spelling is not set here: the string given to
 * `variant_structure` names the type, while the tag comes from the payload union's list.
 */
#include "model/events/event_agent.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<AgentDoneHere>) {
  static const Struct s = variant_structure("EventPayload::AgentDoneHere", {
      field<&AgentDoneHere::name>("name"),
      field<&AgentDoneHere::thread>("thread"),
  });
  return s;
}

const Struct& describe(Tag<ConditionMet>) {
  static const Struct s = variant_structure("EventPayload::ConditionMet", {
      field<&ConditionMet::thread>("thread"),
      field<&ConditionMet::to>("to"),
      field<&ConditionMet::what>("what"),
      field<&ConditionMet::at>("at"),
  });
  return s;
}

const Struct& describe(Tag<QueueFirst>) {
  // An agent with nobody behind it, no thread and no `after` leaves just `queue` and `to`.
  // `behind` pairs `defaulted` with `omit_empty`, so the key dropped for an empty list reads back
  // as an empty list.
  static const Struct s = variant_structure("EventPayload::QueueFirst", {
      field<&QueueFirst::queue>("queue"),
      field<&QueueFirst::to>("to"),
      field<&QueueFirst::thread>("thread", omit_absent),
      field<&QueueFirst::behind>("behind", defaulted, omit_empty),
      field<&QueueFirst::after>("after", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<QueueOverdue>) {
  static const Struct s = variant_structure("EventPayload::QueueOverdue", {
      field<&QueueOverdue::queue>("queue"),
      field<&QueueOverdue::agent>("agent"),
      field<&QueueOverdue::thread>("thread", omit_absent),
      field<&QueueOverdue::since>("since"),
  });
  return s;
}

const Struct& describe(Tag<WatchFired>) {
  using W = WatchFired;
  // The smallest record has `watch`, `document` and `what`. The last three fields drop their empty
  // or false values when written and so need `defaulted` to be read back; a missing `removed`
  // means false.
  static const Struct s = variant_structure("EventPayload::WatchFired", {
      field<&W::watch>("watch"),
      field<&W::to>("to", omit_absent),
      field<&W::document>("document"),
      field<&W::what>("what"),
      field<&W::by>("by", omit_absent),
      field<&W::diff>("diff", defaulted, omit_empty),
      field<&W::removed>("removed", defaulted, omit_false),
      field<&W::ended>("ended", defaulted, omit_false),
  });
  return s;
}

const Struct& describe(Tag<HttpSent>) {
  static const Struct s = variant_structure("EventPayload::HttpSent", {
      field<&HttpSent::exchange>("exchange"),
  });
  return s;
}

const Struct& describe(Tag<HttpProgress>) {
  // No field takes an option, so all three keys are written in every progress event.
  static const Struct s = variant_structure("EventPayload::HttpProgress", {
      field<&HttpProgress::place>("place"),
      field<&HttpProgress::request>("request"),
      field<&HttpProgress::progress>("progress"),
  });
  return s;
}

}  // namespace zenip::model

// The codecs stand outside the namespace, hence the qualified names; keep this list in step with
// the one that ends the header.
ZENIP_CODEC_MADE_HERE(zenip::model::AgentDoneHere);
ZENIP_CODEC_MADE_HERE(zenip::model::ConditionMet);
ZENIP_CODEC_MADE_HERE(zenip::model::QueueFirst);
ZENIP_CODEC_MADE_HERE(zenip::model::QueueOverdue);
ZENIP_CODEC_MADE_HERE(zenip::model::WatchFired);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpSent);
ZENIP_CODEC_MADE_HERE(zenip::model::HttpProgress);
