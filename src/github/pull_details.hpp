#pragma once
// The GitHub repository a clone's origin points at.
#include <optional>
#include <string>
#include <string_view>

namespace zenip::github {

// "owner/name" in lower case of a GitHub remote address (https or ssh form, ".git"
// and a trailing "/" dropped); none for any other address.
std::optional<std::string> github_repo_of_remote(std::string_view address);

}  // namespace zenip::github
