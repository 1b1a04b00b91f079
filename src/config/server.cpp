// The `server` table and the agent commands of `agents`.
#include "config/records.hpp"
#include "core/record.hpp"

namespace zenip::config {

using namespace record;

// The port member has 16 bits, so 65535 is the largest value it can hold; absent stays none,
// distinct from 0.
const Struct& describe(Tag<Server>) {
  static const Struct table = structure(
      "Server",
      {
          field<&Server::port>("port", array_required),
          field<&Server::open_browser>("open_browser", array_required),
          field<&Server::browser>("browser", array_required),
          field<&Server::open_in>("open_in", array_required),
          field<&Server::start_at_login>("start_at_login", array_required),
      },
      {.refuse_unknown = true});
  return table;
}

// `command` is a plain vector without `defaulted`, so an agent entry that lacks it fails the
// reading.
const Struct& describe(Tag<Agent>) {
  static const Struct table = structure("Agent", {field<&Agent::command>("command")}, {.refuse_unknown = true});
  return table;
}

}  // namespace zenip::config
