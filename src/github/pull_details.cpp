/*
 * Reads owner and name out of a git remote address by cutting off a known GitHub prefix and
 * checking what is left.
 */
#include "github/pull_details.hpp"

#include "core/text.hpp"
#include "github/pull_ref.hpp"

namespace zenip::github {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = text::ascii_lower(c);
  return out;
}

}  // namespace

std::optional<std::string> github_repo_of_remote(std::string_view address) {
  address = text::trim(address);
  std::string_view rest;
  for (std::string_view prefix : {"https://github.com/", "http://github.com/", "ssh://git@github.com/",
                                  "git@github.com:", "git://github.com/"}) {
    if (address.starts_with(prefix)) {
      rest = address.substr(prefix.size());
      break;
    }
  }
  if (rest.empty()) return std::nullopt;
  while (rest.ends_with('/')) rest.remove_suffix(1);
  // Slashes at the end go first; otherwise "owner/name.git/" would keep its ".git".
  if (rest.ends_with(".git")) rest.remove_suffix(4);
  auto slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto owner = rest.substr(0, slash);
  auto name = rest.substr(slash + 1);
  // A further path segment fails here, because the name would then contain a slash, which
  // is_github_name refuses.
  if (!is_github_name(owner) || !is_github_name(name)) return std::nullopt;
  return lower(rest);
}

}  // namespace zenip::github
