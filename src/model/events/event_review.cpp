/*
 * Gives the review events their key tables, each a static Struct built on the first call of its
 * `describe`, and makes their codecs after the overloads. The tables also settle how an unset
 * value looks, which differs between fields of the same optional type.
 */
#include "model/events/event_review.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<BranchReviewSubmitted>) {
  using B = BranchReviewSubmitted;
  // An unset `verdict` keeps its key with null, so a reader can tell that none was chosen; an
  // unset `summary_message` or `head` drops the key.
  static const Struct s = variant_structure("EventPayload::BranchReviewSubmitted", {
      field<&B::page>("page"),
      field<&B::verdict>("verdict", null_absent),
      field<&B::summary>("summary"),
      field<&B::comments>("comments", defaulted, omit_empty),
      field<&B::messages>("messages", defaulted, omit_empty),
      field<&B::summary_message>("summary_message", omit_absent),
      field<&B::head>("head", omit_absent),
      field<&B::moved>("moved", defaulted, omit_empty),
  });
  return s;
}

const Struct& describe(Tag<PullReviewDone>) {
  static const Struct s = variant_structure("EventPayload::PullReviewDone", {
      field<&PullReviewDone::page>("page"),
      field<&PullReviewDone::conversation>("conversation", omit_absent),
      field<&PullReviewDone::line>("line"),
  });
  return s;
}

const Struct& describe(Tag<ReviewSubmitted>) {
  // Both keys are there in each event: `note` as null when unset, `open_comments` also when it is
  // 0.
  static const Struct s = variant_structure("EventPayload::ReviewSubmitted", {
      field<&ReviewSubmitted::note>("note", null_absent),
      field<&ReviewSubmitted::open_comments>("open_comments", usize),
  });
  return s;
}

const Struct& describe(Tag<ReviewChanged>) {
  static const Struct s = variant_structure("EventPayload::ReviewChanged", {
      field<&ReviewChanged::page>("page"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::BranchReviewSubmitted);
ZENIP_CODEC_MADE_HERE(zenip::model::PullReviewDone);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewSubmitted);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewChanged);
