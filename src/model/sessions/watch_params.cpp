/*
 * Maps the parameters and answers of the watch methods to their keys. The parameter tables also
 * fix the positions for callers that send arrays, and the answers embed whole Watch records, which
 * are written by Watch's own table.
 */
#include "model/sessions/watch_params.hpp"

namespace zenip::model {

using namespace record;

// The table's name is ListParams, not the C++ type's name. By position, ["s1", true] sets session
// and all; a caller left out stays the empty identity.
const Struct& describe(Tag<WatchListParams>) {
  using P = WatchListParams;
  static const Struct s = structure("ListParams", {
      field<&P::session>("session"),
      field<&P::all>("all", defaulted),
      field<&P::caller>("caller", defaulted),
      field<&P::as>("as"),
  });
  return s;
}

const Struct& describe(Tag<WatchRemoveParams>) {
  static const Struct s = structure("RemoveParams", {
      field<&WatchRemoveParams::id>("id"),
  });
  return s;
}

// null_absent keeps the hint key in the answer with the value null, where omit_absent would drop
// it.
const Struct& describe(Tag<WatchAddResult>) {
  using R = WatchAddResult;
  static const Struct s = structure("WatchAddResult", {
      field<&R::session>("session"),
      field<&R::watch>("watch"),
      field<&R::hint>("hint", null_absent),
  });
  return s;
}

const Struct& describe(Tag<WatchListResult>) {
  using R = WatchListResult;
  static const Struct s = structure("WatchListResult", {
      field<&R::session>("session"),
      field<&R::watches>("watches"),
  });
  return s;
}

const Struct& describe(Tag<WatchRemoveResult>) {
  static const Struct s = structure("WatchRemoveResult", {
      field<&WatchRemoveResult::removed>("removed"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::WatchListParams);
ZENIP_CODEC_MADE_HERE(zenip::model::WatchRemoveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::WatchAddResult);
ZENIP_CODEC_MADE_HERE(zenip::model::WatchListResult);
ZENIP_CODEC_MADE_HERE(zenip::model::WatchRemoveResult);
