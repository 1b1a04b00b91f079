#pragma once
// Whether the GitHub integration may run `gh`. Read from config.toml at each call, so
// a change in the settings counts at once.
#include <string_view>

namespace zenip::github {

inline constexpr std::string_view github_off_text = "GitHub is off; turn it on under Settings › GitHub";

// An installation from before the per-integration switches, or `github.enabled`.
bool github_on();
// github_on, and `github.pull_requests` not false (absent counts as on): pull request
// cards, their cache and the method that serves them.
bool pull_requests_on();

}  // namespace zenip::github
