/*
 * Reads the caller, checks paths and fingerprints list entries for several method families. An
 * unreadable caller counts as none, while a relative path throws. mark_known compares the
 * fingerprints with those the client holds.
 */
#include "server/api/frame.hpp"

#include <algorithm>
#include <cstring>

#include "core/error.hpp"
#include "core/record.hpp"
#include "core/siphash.hpp"
#include "core/text.hpp"

namespace zenip::server::api {

std::optional<model::AgentIdentity> caller_identity(const json::value& params) {
  // Params in array form give none, even with a caller among them.
  if (!params.is_object()) return std::nullopt;
  const json::value* caller = params.as_object().if_contains("caller");
  if (caller == nullptr) return std::nullopt;
  try {
    return record::from_value<model::AgentIdentity>(*caller);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::filesystem::path absolute_path_param(const std::filesystem::path& path) {
  if (!path.is_absolute()) {
    throw Error(path.string() +
                " is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
                "directory it runs in");
  }
  // Purely textual: /a/./b/../c becomes /a/c without a look at the disk.
  return path.lexically_normal();
}


std::string entry_fingerprint(const json::object& entry, const std::vector<std::string_view>& left_out) {
  std::string input;
  if (left_out.empty()) {
    json::write_compact(input, entry);
    input += '\xff';
  } else {
    for (const auto& member : entry) {
      // 0xFF never occurs in UTF-8, so names and values cannot run together. With n left out,
      // {"id":"a","n":1} hashes id, 0xFF, "a", 0xFF.
      if (std::find(left_out.begin(), left_out.end(), std::string_view(member.key())) != left_out.end()) continue;
      input += member.key();
      input += '\xff';
      json::write_compact(input, member.value());
      input += '\xff';
    }
  }
  return text::hex16(text::siphash13(input));
}

}  // namespace zenip::server::api
