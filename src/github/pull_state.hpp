#pragma once
// Where a pull request stands, for waits on it: merged, approved, and its checks,
// asked of GitHub through `gh pr view <url> --json state,reviewDecision,statusCheckRollup`.
#include <cstdint>
#include <optional>
#include <string>

#include "github/pull_ref.hpp"

namespace zenip::github {

struct PullStanding {
  bool merged = false;
  bool approved = false;
  std::uint32_t checks = 0;   // all checks of the head commit
  std::uint32_t pending = 0;  // queued or running
  std::uint32_t failed = 0;
};

// None when gh cannot be started, fails or answers no JSON object.
std::optional<PullStanding> fetch_pull_state(const PullRef& pull);

// Reads gh's answer; none for anything that is no JSON object.
std::optional<PullStanding> read_pull_state(std::string_view json_text);

}  // namespace zenip::github
