#pragma once
// Whether herdr can be run now, and when not, why, in words the human and the agent
// can act on. A push that could not be typed because herdr was off or missing waits
// until herdr can be run (server/pushes/herdr_waits.hpp); `attach` warns with the same
// words, and a thread waiting for such a push shows them.
#include <optional>
#include <string>
#include <string_view>

namespace zenip::agent {

inline constexpr std::string_view herdr_off_reason = "herdr is off: `zenip integration enable herdr`";
inline constexpr std::string_view herdr_missing_lead = "herdr is not installed";

// None when the herdr integration is on and its program (`herdr.path`, else `herdr`
// on PATH) is an executable file; else herdr_off_reason, or "herdr is not installed:
// `<how to install it>`" ("herdr is not installed at <path>" for a configured path).
// Reads config.toml on each call.
std::optional<std::string> herdr_unavailable_reason();

// Whether `text` is one of the reasons herdr_unavailable_reason gives.
bool is_herdr_unavailable_reason(std::string_view text);

}  // namespace zenip::agent
