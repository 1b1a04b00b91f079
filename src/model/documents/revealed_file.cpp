/*
 * Gives the one-field answer RevealedFile its table, built once, and makes its codec.
 */
#include "model/documents/revealed_file.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<RevealedFile>) {
  static const Struct s = structure("RevealedFile", {field<&RevealedFile::file>("file")});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::RevealedFile);
