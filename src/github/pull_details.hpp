#pragma once
// What a review of a colleague's pull request needs of GitHub: the pull request's
// details through the `gh` program, the GitHub repository an origin points at, and
// fetching the pull request's head into the clone under refs/zenip/pull/<n>.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "git/choice.hpp"
#include "github/pull_ref.hpp"

namespace zenip::github {

struct PullDetails {
  PullRef pull;
  std::string title;
  std::string base;  // baseRefName
  std::string head;  // headRefName
};

// Reads the text as a pull request ("{} is no link to a pull request") and asks
// `gh pr view <url> --json number,title,baseRefName,headRefName`. Fails "gh could not
// be started", "gh pr view {}: {}" (gh's error output) or "gh answered with no JSON".
PullDetails pull_request_of_branch(std::string_view text);

// "owner/name" in lower case of a GitHub remote address (https or ssh form, ".git"
// and a trailing "/" dropped); none for any other address.
std::optional<std::string> github_repo_of_remote(std::string_view address);

// The local ref a pull request's head is fetched into.
std::string pull_head_ref(std::uint64_t number);

// git fetch --quiet --no-tags origin +refs/pull/<n>/head:refs/zenip/pull/<n>
//   +refs/heads/<base>:refs/remotes/origin/<base>
void fetch_pull_head(const git::GitChoice& choice, const std::filesystem::path& folder, std::uint64_t number,
                     std::string_view base);

}  // namespace zenip::github
