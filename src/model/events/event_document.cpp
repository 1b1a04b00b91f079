/*
 * Gives each document event its key table: `describe`, picked by Tag, builds a static Struct on
 * its first call and returns that same object afterwards; the codec macros at the end follow the
 * overloads for the three payload types.
 */
#include "model/events/event_document.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<DocumentOpened>) {
  static const Struct s = variant_structure("EventPayload::DocumentOpened", {
      field<&DocumentOpened::document>("document"),
  });
  return s;
}

const Struct& describe(Tag<DocumentChanged>) {
  static const Struct s = variant_structure("EventPayload::DocumentChanged", {
      field<&DocumentChanged::document>("document"),
  });
  return s;
}

const Struct& describe(Tag<DocumentClosed>) {
  static const Struct s = variant_structure("EventPayload::DocumentClosed", {});
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::DocumentOpened);
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentChanged);
ZENIP_CODEC_MADE_HERE(zenip::model::DocumentClosed);
