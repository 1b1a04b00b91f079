#pragma once
// The numbers tests and developers set through the environment (the ZENIP_*_MS waits and
// the like), read by one rule: an optional "+" or "-" and decimal digits, nothing else,
// within the 64-bit range. What a number means, and which are refused (a negative
// wait, say), is the reader's own.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zenip {

// The number `text` writes by that rule; none when it breaks it.
std::optional<std::int64_t> parse_setting_number(std::string_view text);

// The text of the environment variable `name`; none when it is unset.
std::optional<std::string_view> env_text(const char* name);

// The number the environment variable `name` holds; none when it is unset or breaks the rule.
std::optional<std::int64_t> env_number(const char* name);

}  // namespace zenip
