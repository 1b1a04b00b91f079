/*
 * Maps the parameters of the two submit methods to their keys, through one table built once for
 * each record.
 */
#include "model/reviews/submit_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<SubmitParams>) {
  using P = SubmitParams;
  // A missing `summary` stays an empty string. For `only`, absent and an empty list are different
  // values.
  static const Struct s = structure("SubmitParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::verdict>("verdict"),
      field<&P::summary>("summary", defaulted),
      field<&P::only>("only"),
  });
  return s;
}

const Struct& describe(Tag<HandBackParams>) {
  using P = HandBackParams;
  // The record is named "ReviewParams" here, unlike its C++ type.
  static const Struct s = structure("ReviewParams", {
      field<&P::session>("session"),
      field<&P::note>("note"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::SubmitParams);
ZENIP_CODEC_MADE_HERE(zenip::model::HandBackParams);
