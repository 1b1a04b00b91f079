#pragma once
// Two small helpers of the agent integration: the one input value that tells a human
// what an agent's tool is about to do, and a short stable fingerprint of a JSON value.
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace zenip::integrations {

// The command of a shell tool, the file of an edit, the address of a fetch, ...:
// the first non-empty text under the tool's keys. Nothing when none.
std::optional<std::string> tool_summary(std::string_view tool, const json::value& input);

// FNV-1a 64 of the compact JSON text, as 16 lower-case hexadecimal digits. Key order
// counts.
std::string json_fingerprint(const json::value& value);

}  // namespace zenip::integrations
