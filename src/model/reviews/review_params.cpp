/*
 * Names the keys of the parameters that the review methods take. In the first two records, fields
 * that a caller may leave out are optionals; PullParams also has a flag with a default.
 */
#include "model/reviews/review_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<ReviewParams>) {
  using P = ReviewParams;
  static const Struct s = structure("ReviewParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::repo>("repo"),
      field<&P::branch>("branch"),
      field<&P::base>("base"),
      field<&P::parent>("parent"),
      field<&P::title>("title"),
      field<&P::thread>("thread"),
      field<&P::pr>("pr"),
  });
  return s;
}

const Struct& describe(Tag<ReviewFileParams>) {
  using P = ReviewFileParams;
  // The table's name equals that of the record above, though the C++ types differ. The Tag
  // argument selects the overload, so code must tell the two apart by type and not by this name.
  static const Struct s = structure("ReviewParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::commit>("commit"),
      field<&P::path>("path"),
  });
  return s;
}

const Struct& describe(Tag<PullParams>) {
  using P = PullParams;
  // A request without as_diff leaves it false. It has no omit_false, so a false value is still
  // written.
  static const Struct s = structure("PullParams", {
      field<&P::document>("document"),
      field<&P::page>("page"),
      field<&P::done>("done"),
      field<&P::message>("message"),
      field<&P::place>("place"),
      field<&P::thread>("thread"),
      field<&P::body>("body"),
      field<&P::as_diff>("as_diff", defaulted),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::ReviewParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ReviewFileParams);
ZENIP_CODEC_MADE_HERE(zenip::model::PullParams);
