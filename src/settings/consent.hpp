#pragma once
// Which changes of a setting need the human's consent: those that turn on sending
// data off this computer. An agent that makes such a change waits for the human to
// allow it; the human's own settings page never asks.
#include <optional>
#include <string>
#include <string_view>

#include "settings/change.hpp"

namespace zenip::settings {

// Who would receive data if `key` took `value`, when that needs consent:
//   - an agent command key: "dictation clean-up through the agent <name>" (or "the
//     dictionary through ...") while that feature is on and uses the agent;
//   - an agent row: only while the feature using it is on;
//   - otherwise the row's notice, for a flag that is true, any number, a text that
//     is not empty ("load" alone for privacy.external_images), a list not empty.
// Nothing for keys without a notice. Reads config.toml; an unreadable file counts
// as the defaults.
std::optional<std::string> consent_notice(std::string_view key, const SettingValue& value);

}  // namespace zenip::settings
