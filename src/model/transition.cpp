/*
 * Names the keys under which a transition entry is written, in a table built at the first call and
 * then reused.
 */
#include "model/transition.hpp"

namespace zenip::model {

using namespace zenip::record;

const Struct& describe(Tag<TransitionEntry>) {
  using T = TransitionEntry;
  static const Struct s = structure("TransitionEntry", {
      field<&T::id>("id"),
      field<&T::label>("label"),
      field<&T::area>("area"),
      field<&T::after>("after", defaulted),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::TransitionEntry);
