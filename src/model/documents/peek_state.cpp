/*
 * Builds the field tables by which the peek panel's state is read and written, from the single
 * place up to PeekState, which holds the places and the file shown. The Tag argument picks the
 * describe overload, and each one hands out a reference to a single static table, built on the
 * first call.
 */
#include "model/documents/peek_state.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PeekPlace>) {
  static const Struct s = structure("PeekPlace", {
      field<&PeekPlace::root>("root"),
      field<&PeekPlace::path>("path"),
      field<&PeekPlace::line>("line", omit_absent),
      field<&PeekPlace::last_line>("lastLine", omit_absent),
  });
  return s;
}

const Struct& describe(Tag<PeekShownFile>) {
  using F = PeekShownFile;
  static const Struct s = variant_structure("PeekShown::File", {
      field<&F::root>("root"),
      field<&F::path>("path"),
      field<&F::branch>("branch", omit_absent),
      field<&F::at>("at", omit_absent),
  });
  return s;
}

const Union& describe(Tag<PeekShown>) {
  // "file" names the one alternative, PeekShownFile, so a second alternative in the variant needs
  // its own name here.
  static const Union u = tagged<PeekShown>("PeekShown", "kind", {"file"});
  return u;
}

const Struct& describe(Tag<PeekState>) {
  using P = PeekState;
  // The table does not tie `index` to `places`: a default state has index 0 and no places, so
  // check the size before using places[index].
  static const Struct s = structure("PeekState", {
      field<&P::comment>("comment"),
      field<&P::places>("places", defaulted),
      field<&P::index>("index", defaulted),
      field<&P::shown>("shown"),
      field<&P::at_place>("atPlace", defaulted),
      field<&P::blink>("blink", defaulted),
      field<&P::error>("error", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PeekPlace);
ZENIP_CODEC_MADE_HERE(zenip::model::PeekShownFile);
ZENIP_CODEC_MADE_HERE(zenip::model::PeekShown);
ZENIP_CODEC_MADE_HERE(zenip::model::PeekState);
