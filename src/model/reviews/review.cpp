/*
 * Gives the messages shown by the browser extension their keys, with the diff lines as a nested
 * record.
 */
#include "model/reviews/review.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<MessageLines>) {
  using L = MessageLines;
  static const Struct s = structure("MessageLines", {
      field<&L::path>("path"),
      field<&L::side>("side"),
      field<&L::start>("start"),
      field<&L::end>("end"),
  });
  return s;
}

const Struct& describe(Tag<ExtensionMessage>) {
  using M = ExtensionMessage;
  // Without an agent or lines those two keys are left out, not written as null. working has no
  // such mark and is written when false too.
  static const Struct s = structure("ExtensionMessage", {
      field<&M::id>("id"),
      field<&M::author>("author"),
      field<&M::agent>("agent", omit_absent),
      field<&M::body>("body"),
      field<&M::lines>("lines", omit_absent),
      field<&M::working>("working"),
      field<&M::at>("at"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::MessageLines);
ZENIP_CODEC_MADE_HERE(zenip::model::ExtensionMessage);
