/*
 * Hands out the key tables of the two attachment records, each built on the first call and
 * returned by reference from then on, and makes both records' codecs at the end.
 */
#include "model/shared/attachment.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<Attachment>) {
  using A = Attachment;
  static const Struct s = structure("Attachment", {
      field<&A::id>("id"),
      field<&A::name>("name"),
      field<&A::path>("path"),
      field<&A::mime>("mime"),
      field<&A::size>("size"),
  });
  return s;
}

const Struct& describe(Tag<AttachParams>) {
  static const Struct s = structure("AttachParams", {field<&AttachParams::path>("path")});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Attachment);
ZENIP_CODEC_MADE_HERE(zenip::model::AttachParams);
