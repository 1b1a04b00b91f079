#pragma once
// Claude Code's PermissionRequest hook: its suggested permission rules become answers
// the human picks in the pages, and the decision goes back in Claude Code's form.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "hook/permission_wait.hpp"
#include "model/shared/permission.hpp"

namespace zenip::hook {

// The rule list of one suggestion (its rules or directories joined by ", ") and where
// the agent tool keeps it, in words.
std::pair<std::optional<std::string>, std::optional<std::string>> rule_destination_words(const json::value& suggestion);

// "once", one "always-<i>" per suggestion, "deny". An always option made from a deny
// suggestion denies: picking "Always deny" never lets the tool run.
std::vector<model::PermissionOption> permission_options(const json::array& suggestions);

// The `hookSpecificOutput` object for an answer. `updatedPermissions` carries the
// chosen suggestion exactly as sent, and only with an allow.
json::value permission_request_output(const PermissionAnswer& answer, const json::array& suggestions);

// The whole hook: none when the input has no tool name or no decision came.
std::optional<json::value> permission_request_hook(const json::value& input);

}  // namespace zenip::hook
