// The parameter records of the server's own methods, one table each.
#include "model/server/server_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<EventsWaitParams>) {
  using P = EventsWaitParams;
  // The order of the fields is part of the interface, because an array is read by position: [5,
  // "s1"] sets `since` to 5 and `session` to "s1". A new field belongs at the end, or existing
  // positions shift.
  static const Struct s = structure("EventsWaitParams", {
      field<&P::since>("since"),
      field<&P::session>("session"),
      field<&P::document>("document"),
      field<&P::kinds>("kinds", defaulted),
      field<&P::timeout_ms>("timeout_ms"),
      field<&P::announce>("announce", defaulted),
  });
  return s;
}

const Struct& describe(Tag<ClockAdvanceParams>) {
  static const Struct s = structure("ClockAdvanceParams", {field<&ClockAdvanceParams::by>("by")});
  return s;
}

const Struct& describe(Tag<UiUrlParams>) {
  // By position `session` comes first, so a caller that names only a document has to fill the
  // first place or use keys.
  static const Struct s = structure("UiUrlParams", {
      field<&UiUrlParams::session>("session"),
      field<&UiUrlParams::document>("document"),
  });
  return s;
}

const Struct& describe(Tag<TargetParams>) {
  static const Struct s = structure("TargetParams", {field<&TargetParams::target>("target")});
  return s;
}

}  // namespace zenip::model

// These stand outside the namespace and so spell out the full type names; each matches a line at
// the end of the header.
ZENIP_CODEC_MADE_HERE(zenip::model::EventsWaitParams);
ZENIP_CODEC_MADE_HERE(zenip::model::ClockAdvanceParams);
ZENIP_CODEC_MADE_HERE(zenip::model::UiUrlParams);
ZENIP_CODEC_MADE_HERE(zenip::model::TargetParams);
