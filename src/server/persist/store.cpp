#include "server/persist/store.hpp"

namespace zenip::server {

using namespace zenip::record;

const Struct& describe(Tag<Counters>) {
  static const Struct s = structure("Counters", {
      field<&Counters::session>("session", defaulted),
      field<&Counters::document>("document", defaulted),
      field<&Counters::comment>("comment", defaulted),
      field<&Counters::reply>("reply", defaulted),
      field<&Counters::attachment>("attachment", defaulted),
      field<&Counters::permission>("permission", defaulted),
      field<&Counters::watch>("watch", defaulted),
  });
  return s;
}

const Struct& describe(Tag<OldLinks>) {
  static const Struct s = structure("OldLinks", {
      field<&OldLinks::comment>("comment"),
      field<&OldLinks::reply>("reply"),
  });
  return s;
}

// Written in this order; the drafts, the seen blocks and the GitHub drafts only when
// there are some, the hand-back time and the old links only when set. A fresh Store
// has its layout marks set and the old links at zero; a file without those keys
// predates them, so there they read as false and none.
const Struct& describe(Tag<Store>) {
  static const Struct s = structure("Store", {
      field<&Store::sessions>("sessions", defaulted),
      field<&Store::documents>("documents", defaulted),
      field<&Store::comments>("comments", defaulted),
      field<&Store::attachments>("attachments", defaulted),
      field<&Store::drafts>("drafts", defaulted, omit_empty),
      field<&Store::questions_seen>("questions_seen", defaulted, omit_empty),
      field<&Store::github_drafts>("github_drafts", defaulted, omit_empty),
      field<&Store::events>("events", defaulted),
      field<&Store::cursor>("cursor", defaulted),
      field<&Store::counters>("counters", defaulted),
      field<&Store::handed_back_at>("handed_back_at", omit_absent),
      field<&Store::read_tracking>("read_tracking", defaulted, absent_empty),
      field<&Store::conversations>("conversations", defaulted, absent_empty),
      field<&Store::compact_log>("compact_log", defaulted, absent_empty),
      field<&Store::old_links>("old_links", omit_absent, absent_empty),
  });
  return s;
}

void trim_event_log(Store& store) {
  while (store.events.size() > event_log_limit) store.events.pop_front();
}

}  // namespace zenip::server
