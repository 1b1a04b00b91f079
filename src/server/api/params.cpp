/*
 * Ties the parameter records to the JSON members they are read from. Each describe overload,
 * picked by its Tag argument, builds its description on the first call and returns the same static
 * object afterwards. The order of the fields gives their places in the array form, so moving one
 * changes what existing array calls mean.
 */
#include "server/api/params.hpp"

namespace zenip::server::api {

using namespace record;

const Struct& describe(Tag<EventsWaitParams>) {
  using P = EventsWaitParams;
  // By position, [7, "s1"] sets since to 7 and session to "s1".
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
  static const Struct s = structure("UiUrlParams", {
      field<&UiUrlParams::session>("session"),
      field<&UiUrlParams::document>("document"),
  });
  return s;
}

const Struct& describe(Tag<SetParams>) {
  using P = SetParams;
  // The value keeps its JSON type: ["k", true] and ["k", "true"] stay different.
  static const Struct s = structure("SetParams", {
      field<&P::key>("key"),
      field<&P::value>("value"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<TargetParams>) {
  static const Struct s = structure("TargetParams", {field<&TargetParams::target>("target")});
  return s;
}

const Struct& describe(Tag<GetParams>) {
  static const Struct s = structure("GetParams", {field<&GetParams::key>("key")});
  return s;
}

const Struct& describe(Tag<EnableParams>) {
  using P = EnableParams;
  // Inputs by position need features before them: ["x", [], {"a": "b"}] leaves features empty,
  // which means all.
  static const Struct s = structure("EnableParams", {
      field<&P::id>("id"),
      field<&P::features>("features", defaulted),
      field<&P::inputs>("inputs", defaulted),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<DisableParams>) {
  static const Struct s = structure("DisableParams", {field<&DisableParams::id>("id")});
  return s;
}

const Struct& describe(Tag<TrustParams>) {
  static const Struct s = structure("TrustParams", {field<&TrustParams::folder>("folder")});
  return s;
}

const Struct& describe(Tag<GitCheckParams>) {
  // Error messages carry this name, so changing it to the type's own would change them.
  static const Struct s = structure("CheckParams", {field<&GitCheckParams::path>("path")});
  return s;
}

}  // namespace zenip::server::api
