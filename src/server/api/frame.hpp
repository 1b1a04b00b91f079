#pragma once
// Helpers that several method families share around their handlers: the calling
// agent taken from the raw params, the refusal of relative paths, and the known-entry
// rule of list answers (an entry the client already holds unchanged comes back as a
// short stub).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/siphash.hpp"
#include "model/agent.hpp"

namespace zenip::server::api {

// The member "caller" of the raw params read as an AgentIdentity; none when params
// are no object, the member is missing or it does not read. Never fails.
std::optional<model::AgentIdentity> caller_identity(const json::value& params);

// A path a method takes must be absolute; it is then made normal (no "." or ".."
// parts). Fails with "<path> is relative. The server needs an absolute path; the zenip
// CLI resolves relative paths against the directory it runs in".
std::filesystem::path absolute_path_param(const std::filesystem::path& path);

// The entries' fingerprints hash with SipHash-1-3, keys 0 (core/siphash.hpp).
using text::siphash13;

// The fingerprint of one list entry as 16 lowercase hex digits: of its compact text
// and 0xFF when nothing is left out, else of each kept member's name, 0xFF, its
// compact value and 0xFF.
std::string entry_fingerprint(const json::object& entry, const std::vector<std::string_view>& left_out);

// For each entry that is an object with a string "id": the stub {"id", "v", "same": true}
// when `known` holds that id with the entry's fingerprint, else "v" set to it.
void elide_known_entries(json::array& entries, const std::map<std::string, std::string>& known,
                         const std::vector<std::string_view>& left_out);

}  // namespace zenip::server::api
