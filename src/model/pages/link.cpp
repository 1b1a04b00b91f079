/*
 * Describes the requests and answers of link previews for the record layer. An UnfurlResult may
 * hold a LinkCard, which in turn holds lists of CardFact and CardJob, so one answer is written
 * through four of these tables.
 */
#include "model/pages/link.hpp"

namespace zenip::model {

using namespace record;

// "fresh" is defaulted, so a request with only a "url" is read with fresh as false. It has no omit
// marker and is written even then.
const Struct& describe(Tag<UnfurlParams>) {
  static const Struct s = structure("UnfurlParams", {
      field<&UnfurlParams::url>("url"),
      field<&UnfurlParams::fresh>("fresh", defaulted),
  });
  return s;
}

const Struct& describe(Tag<LinkKindsParams>) {
  static const Struct s = structure("LinkKindsParams", {
      field<&LinkKindsParams::urls>("urls"),
  });
  return s;
}

const Struct& describe(Tag<CardFact>) {
  static const Struct s = structure("CardFact", {
      field<&CardFact::kind>("kind"),
      field<&CardFact::text>("text"),
      field<&CardFact::color>("color", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<CardJob>) {
  static const Struct s = structure("CardJob", {
      field<&CardJob::name>("name"),
      field<&CardJob::result>("result"),
  });
  return s;
}

// A card may hold nothing at all: each field is left out when absent or empty, so a reader cannot
// count on any key.
const Struct& describe(Tag<LinkCard>) {
  using C = LinkCard;
  static const Struct s = structure("LinkCard", {
      field<&C::place>("place", omit_absent),
      field<&C::tone>("tone", omit_absent),
      field<&C::facts>("facts", defaulted, omit_empty),
      field<&C::body>("body", omit_absent),
      field<&C::jobs>("jobs", defaulted, omit_empty),
      field<&C::image>("image", omit_absent),
      field<&C::icon>("icon", omit_absent),
  });
  return s;
}

// "pending" appears only when true. With the other fields left out when absent, an answer that is
// only pending is written as {"pending":true}.
const Struct& describe(Tag<UnfurlResult>) {
  using R = UnfurlResult;
  static const Struct s = structure("UnfurlResult", {
      field<&R::title>("title", omit_absent),
      field<&R::state>("state", omit_absent),
      field<&R::error>("error", omit_absent),
      field<&R::pending>("pending", defaulted, omit_false),
      field<&R::card>("card", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::UnfurlParams);
ZENIP_CODEC_MADE_HERE(zenip::model::CardFact);
ZENIP_CODEC_MADE_HERE(zenip::model::CardJob);
ZENIP_CODEC_MADE_HERE(zenip::model::LinkCard);
ZENIP_CODEC_MADE_HERE(zenip::model::UnfurlResult);
