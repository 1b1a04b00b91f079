#pragma once
// What a pull request review holds of GitHub: the pull request's review threads kept
// in the reviews' cache beside the diff, and the human's comments in their pending
// GitHub review (`review.github_draft`, `review.github_remove`).
//
// Each operation takes the state lock only to find, copy and commit; gh, git and file
// work run without it (call them on the blocking pool).
#include <filesystem>
#include <string_view>

#include "github/pull_ref.hpp"

namespace zenip::server {

class ServerState;

// Reads the pull request's review threads from GitHub into the reviews' cache under
// the review's folder; whether they changed. GitHub off or failing: false, the cache
// as it was.
bool refresh_github_threads(ServerState& state, const std::filesystem::path& root, const github::PullRef& pull);

}  // namespace zenip::server
