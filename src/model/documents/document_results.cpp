/*
 * Writes the one-key answers to changes of a document's kept state: {"kept":true} for folds and
 * reading, {"closed":true} after a close and {"closed":false} after a reopen.
 */
#include "model/documents/document_results.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<DocumentKept>) {
  static const Struct s = structure("DocumentKept", {field<&DocumentKept::kept>("kept")});
  return s;
}

const Struct& describe(Tag<DocumentCloseResult>) {
  static const Struct s = structure("DocumentCloseResult", {field<&DocumentCloseResult::closed>("closed")});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::DocumentKept);
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentCloseResult);
