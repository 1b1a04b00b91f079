#pragma once
// How long a pull request card counts as fresh, and how often a pull request review
// refreshes in the background.
#include <chrono>
#include <optional>
#include <string_view>

namespace zenip::github {

// ZENIP_GITHUB_REFRESH_MS (milliseconds), else `developer.github_refresh` when it is a
// non-negative whole number (seconds), else 300 seconds.
std::chrono::milliseconds github_refresh_interval();
// ZENIP_PULL_REFRESH_MS (milliseconds), else 300 seconds.
std::chrono::milliseconds pull_refresh_interval();

// An environment value that is entirely a decimal number: ASCII digits after at most
// one "+", at least one digit, fitting in 64 bits; else none.
std::optional<std::uint64_t> decimal_variable(std::string_view name);

}  // namespace zenip::github
