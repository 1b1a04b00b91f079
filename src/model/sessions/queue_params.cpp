/*
 * Maps the requests and answers of the queue methods to keyed records, with the answers nesting
 * the Queue record.
 */
#include "model/sessions/queue_params.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<QueueMoveParams>) {
  using P = QueueMoveParams;
  // Arrays are read in this order, which puts `caller` fifth and `as` sixth. `caller` is not
  // optional but defaulted: it may be left out, but not given as null.
  static const Struct s = structure("MoveParams", {
      field<&P::name>("name"),
      field<&P::action>("action"),
      field<&P::thread>("thread"),
      field<&P::session>("session"),
      field<&P::caller>("caller", defaulted),
      field<&P::as>("as"),
  });
  return s;
}

const Struct& describe(Tag<QueueShowParams>) {
  using P = QueueShowParams;
  // Here `caller` is third by position, not fifth as in a move.
  static const Struct s = structure("ShowParams", {
      field<&P::name>("name"),
      field<&P::session>("session"),
      field<&P::caller>("caller", defaulted),
  });
  return s;
}

const Struct& describe(Tag<QueueMoveResult>) {
  using R = QueueMoveResult;
  static const Struct s = structure("QueueMoveResult", {
      field<&R::session>("session"),
      field<&R::queue>("queue"),
  });
  return s;
}

const Struct& describe(Tag<QueueShowResult>) {
  using R = QueueShowResult;
  // `queues` has no omit rule, so a session without queues answers with an empty list.
  static const Struct s = structure("QueueShowResult", {
      field<&R::session>("session"),
      field<&R::queues>("queues"),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::QueueMoveParams);
ZENIP_CODEC_MADE_HERE(zenip::model::QueueShowParams);
ZENIP_CODEC_MADE_HERE(zenip::model::QueueMoveResult);
ZENIP_CODEC_MADE_HERE(zenip::model::QueueShowResult);
