#pragma once
// The calls that decide on the human's behalf: trusting a plugin, deciding a
// permission request, pairing the browser extension, giving an agent full access,
// changing which plugins run. The local socket (agents, the command line) refuses
// them; over HTTP they need the desktop app's key once it is required.
//
// The rule looks at the one member of the params that decides, found where the
// method's parameter record reads it (by key, or by its place in the array form), so
// the object form and the array form decide alike, and before the rest of the params
// is read: a call with that member set is the human's whatever else it lacks.
#include <string_view>

#include "core/json.hpp"

namespace zenip::server::api {

bool is_human_only_method(std::string_view method, const json::value& params);

// The settings pages' own forms (`settings.set`, `settings.unset`,
// `settings.integration.enable`, `settings.git_check`) change settings without the permission flow that
// agents go through (`config.*`, `integration.*`): never served on the local socket.
bool refused_on_socket(std::string_view method);

}  // namespace zenip::server::api
