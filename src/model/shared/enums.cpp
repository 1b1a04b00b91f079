/*
 * Pairs the enumerators for decisions, waits and reviews with their written words, by position, in
 * tables built on first use; the macros at the end make the codecs that the header places here.
 */
#include "model/shared/enums.hpp"

namespace zenip::model {

using namespace record;

const Enum& describe(Tag<Behavior>) {
  static const Enum e = enumeration<Behavior>("Behavior", {"allow", "deny"});
  return e;
}

const Enum& describe(Tag<DecidedBy>) {
  static const Enum e = enumeration<DecidedBy>("DecidedBy", {"human", "expired", "withdrawn", "terminal"});
  return e;
}

const Enum& describe(Tag<PullUntil>) {
  static const Enum e = enumeration<PullUntil>("PullUntil", {"merged", "approved", "checks"});
  return e;
}

const Enum& describe(Tag<Verdict>) {
  // The word keeps the enumerator's underscore: `request_changes`, not `request-changes`.
  static const Enum e = enumeration<Verdict>("Verdict", {"comment", "approve", "request_changes"});
  return e;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Behavior);
ZENIP_CODEC_MADE_HERE(zenip::model::DecidedBy);
ZENIP_CODEC_MADE_HERE(zenip::model::PullUntil);
ZENIP_CODEC_MADE_HERE(zenip::model::Verdict);
