/*
 * Describes the parameters of comment.deliver, whose single field is also the first position when
 * they come as an array.
 */
#include "model/conversations/push_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<DeliverParams>) {
  using P = DeliverParams;
  static const Struct s = structure("DeliverParams", {
      field<&P::comment>("comment"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::DeliverParams);
