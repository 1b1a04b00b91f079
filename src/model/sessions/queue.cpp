/*
 * Maps a queue and its entries to keyed records; Queue holds its entries in turn order, so the
 * order of the list carries meaning.
 */
#include "model/sessions/queue.hpp"

namespace zenip::model {

using namespace record;

const Struct& describe(Tag<QueueEntry>) {
  static const Struct s = structure("QueueEntry", {
      field<&QueueEntry::agent>("agent"),
      field<&QueueEntry::thread>("thread", omit_absent),
      field<&QueueEntry::joined_at>("joined_at"),
  });
  return s;
}

const Struct& describe(Tag<Queue>) {
  // `overdue` is written only when true, and a missing key reads as false.
  static const Struct s = structure("Queue", {
      field<&Queue::name>("name"),
      field<&Queue::entries>("entries"),
      field<&Queue::first_since>("first_since", omit_absent),
      field<&Queue::overdue>("overdue", defaulted, omit_false),
  });
  return s;
}

}  // namespace zenip::model

ZENIP_CODEC_MADE_HERE(zenip::model::QueueEntry);
ZENIP_CODEC_MADE_HERE(zenip::model::Queue);
