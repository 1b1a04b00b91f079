#pragma once
// The pages' union of the server's events (generated/events.ts), made from the events'
// own description (model/events/event.hpp): one member for each kind, the envelope's keys and
// the kind's own, discriminated by `kind`; the kinds in the server's order; and those
// the server only broadcasts.
#include <string>

#include "web_type_writer.hpp"

namespace zenip::web_types {

// The file's text. The payloads' types are named through `writer`, whose declarations
// go into records.ts, from which the file imports them.
std::string events_file(Writer& writer);

}  // namespace zenip::web_types
