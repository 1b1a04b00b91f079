/*
 * Gives the records behind a pull request card their keys. PagePull builds on PullBlockData, which
 * holds a PullName.
 */
#include "model/reviews/pull_card.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PullName>) {
  static const Struct s = structure("PullName", {
      field<&PullName::repo>("repo"),
      field<&PullName::number>("number"),
      field<&PullName::url>("url"),
  });
  return s;
}

const Struct& describe(Tag<PullBlockData>) {
  using D = PullBlockData;
  static const Struct s = structure("PullBlockData", {
      field<&D::pull>("pull"),
      field<&D::refresh_ms>("refresh_ms"),
      field<&D::snapshot>("snapshot"),
  });
  return s;
}

const Struct& describe(Tag<PagePull>) {
  using P = PagePull;
  // flatten puts pull, refresh_ms and snapshot beside property and value in one object, so a new
  // key in either record must not repeat one of the other's.
  static const Struct s = structure("PagePull", {
      field<&P::card>("card", flatten),
      field<&P::property>("property"),
      field<&P::value>("value"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PullName);
ZENIP_CODEC_MADE_HERE(zenip::model::PullBlockData);
ZENIP_CODEC_MADE_HERE(zenip::model::PagePull);
