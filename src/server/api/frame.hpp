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
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "core/siphash.hpp"
#include "model/shared/agent.hpp"
#include "model/documents/known_entry.hpp"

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

// The known-entry rule of a list the caller asked with `known` (id to fingerprint):
// each whole entry gets its fingerprint as "v", and one that `known` holds with that
// fingerprint becomes the stub {"id", "v", "same": true} (model/documents/known_entry.hpp).
// `left_out`: the members the fingerprint leaves out.
template <class Listed>
void mark_known(std::vector<std::variant<model::KnownEntry, Listed>>& entries,
                const std::map<std::string, std::string>& known, const std::vector<std::string_view>& left_out) {
  for (auto& entry : entries) {
    auto* listed = std::get_if<Listed>(&entry);
    if (listed == nullptr) continue;
    const json::value written = record::to_value(listed->entry);
    const json::value* id = written.as_object().if_contains("id");
    if (id == nullptr || !id->is_string()) continue;
    std::string fingerprint = entry_fingerprint(written.as_object(), left_out);
    auto held = known.find(std::string(id->as_string()));
    if (held != known.end() && held->second == fingerprint) {
      entry = model::KnownEntry{std::string(id->as_string()), std::move(fingerprint)};
    } else {
      listed->v = std::move(fingerprint);
    }
  }
}

}  // namespace zenip::server::api
