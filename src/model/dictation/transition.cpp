/*
 * Maps the transition answers to JSON: each describe builds its table of keys once, on the first
 * call, and the codecs made at the end work from these tables.
 */
#include "model/dictation/transition.hpp"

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

const Struct& describe(Tag<TransitionStatus>) {
  using T = TransitionStatus;
  // Neither key may be left out, so with nothing pending the answer still has both:
  // {"pending":false,"entries":[]}.
  static const Struct s = structure("TransitionStatus", {
      field<&T::pending>("pending"),
      field<&T::entries>("entries"),
  });
  return s;
}

const Struct& describe(Tag<TransitionFinished>) {
  static const Struct s = structure("TransitionFinished", {field<&TransitionFinished::pending>("pending")});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::TransitionEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::TransitionStatus);
ZENIP_CODEC_MADE_HERE(zenip::model::TransitionFinished);
