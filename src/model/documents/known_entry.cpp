/*
 * Describes the stub that stands in a list for an entry the caller already holds, as a closed set
 * of three keys.
 */
#include "model/documents/known_entry.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<KnownEntry>) {
  // A key added here is one more that a stub may carry; the refusal of the rest is what keeps the
  // untagged unions unambiguous.
  static const Struct s = structure("KnownEntry",
                                    {
                                        field<&KnownEntry::id>("id"),
                                        field<&KnownEntry::v>("v"),
                                        field<&KnownEntry::same>("same"),
                                    },
                                    {.refuse_unknown = true});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::KnownEntry);
