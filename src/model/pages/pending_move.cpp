/*
 * Gives the pending move and its planned renames the names they are stored under. These strings
 * must stay stable, since a start after a power cut reads what an earlier run wrote.
 */
#include "model/pages/pending_move.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<PlannedRename>) {
  using R = PlannedRename;
  static const Struct s = structure("PlannedRename", {
      field<&R::from>("from"),
      field<&R::to>("to"),
      field<&R::pages>("pages"),
  });
  return s;
}

const Struct& describe(Tag<PendingMove>) {
  using M = PendingMove;
  static const Struct s = structure("PendingMove", {
      field<&M::document>("document"),
      field<&M::renames>("renames"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::PlannedRename);
ZENIP_CODEC_MADE_HERE(zenip::model::PendingMove);
