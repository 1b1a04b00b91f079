#pragma once
// The wait of the two permission events: `permission.ask` sent and kept open until
// the server answers with a decision, the deadline passes (the hook's own "not
// decided" denial), or Ctrl+C withdraws the request. A server that goes away while
// the hook waits is asked again every second with the same request and key, so a
// restart loses nothing. No server at the first attempt: no answer at all, and the
// agent tool asks in its own dialog.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "hook/server_call.hpp"
#include "model/shared/enums.hpp"
#include "model/permissions/permission_params.hpp"

namespace zenip::hook {

struct PermissionAnswer {
  std::optional<std::string> option;
  std::optional<std::string> message;
  model::Behavior behavior = model::Behavior::deny;
  bool expired = false;
  bool operator==(const PermissionAnswer&) const = default;
};

// One day and one minute.
inline constexpr std::uint64_t default_permission_wait_secs = 86'460;

// ZENIP_PERMISSION_WAIT's text as whole seconds: an optional "+", digits, at most
// 2^64-1; none for anything else.
std::optional<std::uint64_t> parse_permission_wait(std::string_view text);
// The seconds to wait: ZENIP_PERMISSION_WAIT, else `developer.permission_wait` when a
// non-negative integer, else one day and one minute.
std::uint64_t permission_wait_secs();
// `now` plus `seconds`, saturated at the clock's end instead of overflowing it.
Clock::time_point permission_deadline(Clock::time_point now, std::uint64_t seconds);

// The process id and the nanoseconds since the Unix epoch, joined by "-".
std::string permission_key();

// The answer in the server's result: none unless `handled` is true and the request
// carries a decision with an allow or deny behaviour not taken by the terminal or by
// withdrawal.
std::optional<PermissionAnswer> read_permission_decision(const json::value& result);

// Waits for the decision on `request` (the `permission.ask` parameters, sent as they
// are on every attempt; a text `key` is what Ctrl+C withdraws).
std::optional<PermissionAnswer> permission_wait_deadline(const json::object& request);

// The OpenCode plugin's event: the input object with the caller set and a key added
// when it has none; {"option","behavior","message"} once decided, else none.
std::optional<json::value> permission_ask_hook(const json::value& input);

}  // namespace zenip::hook
