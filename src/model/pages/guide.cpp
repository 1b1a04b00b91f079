/*
 * Describes the two requests that start an agent and the one answer they share, and makes their
 * codecs.
 */
#include "model/pages/guide.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<GuideParams>) {
  static const Struct s = structure("GuideParams", {field<&GuideParams::agent>("agent")});
  return s;
}

const Struct& describe(Tag<DocumentStartParams>) {
  using P = DocumentStartParams;
  static const Struct s = structure("StartParams", {field<&P::document>("document"), field<&P::agent>("agent")});
  return s;
}

// "pane" and "herdr" are left out when absent. Nothing here ties them to "place", so the code that
// fills the record must set the one that fits.
const Struct& describe(Tag<GuideStart>) {
  using S = GuideStart;
  static const Struct s = structure("GuideStart", {
      field<&S::agent>("agent"),
      field<&S::place>("place"),
      field<&S::pane>("pane", omit_absent),
      field<&S::herdr>("herdr", omit_absent),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::GuideParams);
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentStartParams);
ZENIP_CODEC_MADE_HERE(zenip::model::GuideStart);
