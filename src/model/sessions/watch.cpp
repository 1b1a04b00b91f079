/*
 * Holds the field table of a stored watch and the members its header only declares.
 */
#include "model/sessions/watch.hpp"

namespace zenip::model {

using namespace record;

// The omit marks pair with defaulted: a new watch with once false and fired 0 is written without
// both keys, and reading it back gives the same values.
const Struct& describe(Tag<Watch>) {
  using W = Watch;
  static const Struct s = structure("Watch", {
      field<&W::id>("id"),
      field<&W::owner>("owner", omit_absent),
      field<&W::document_id>("document_id"),
      field<&W::page>("page", omit_absent),
      field<&W::block>("block", omit_absent),
      field<&W::property>("property", omit_absent),
      field<&W::diagram>("diagram", omit_absent),
      field<&W::node>("node", omit_absent),
      field<&W::once>("once", defaulted, omit_false),
      field<&W::created_at>("created_at"),
      field<&W::content>("content", omit_absent),
      field<&W::fired>("fired", defaulted, omit_zero),
      field<&W::fired_at>("fired_at", omit_absent),
  });
  return s;
}

ZENIP_RECORD_MEMBERS_MADE_HERE(Watch);
// Defaulted here, out of the class, so the comparison of all fields is compiled in this file.
bool Watch::operator==(const Watch&) const = default;

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::Watch);
