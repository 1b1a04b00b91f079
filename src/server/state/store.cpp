#include "server/state/store.hpp"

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

void push_event(Store& store, const model::Event& event) {
  store.events.push_back(model::logged_copy(event));
  while (store.events.size() > event_log_limit) store.events.pop_front();
}

}  // namespace zenip::server
