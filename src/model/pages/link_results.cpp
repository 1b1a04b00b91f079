/*
 * Describes the answers about link kinds and the browser extension's pairing, and makes their
 * codecs.
 */
#include "model/pages/link_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<LinkKinds>) {
  static const Struct s = structure("LinkKinds", {
      field<&LinkKinds::kinds>("kinds"),
  });
  return s;
}

// "paired_at" is deliberately without omit_absent: the key stays and holds null when there is no
// pairing, which is how a reader tells the unpaired state.
const Struct& describe(Tag<ExtensionStatus>) {
  static const Struct s = structure("ExtensionStatus", {
      field<&ExtensionStatus::paired_at>("paired_at"),
  });
  return s;
}

const Struct& describe(Tag<ExtensionPaired>) {
  using P = ExtensionPaired;
  static const Struct s = structure("ExtensionPaired", {
      field<&P::key>("key"),
      field<&P::paired_at>("paired_at"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::LinkKinds);
ZENIP_CODEC_MADE_HERE(zenip::model::ExtensionStatus);
ZENIP_CODEC_MADE_HERE(zenip::model::ExtensionPaired);
