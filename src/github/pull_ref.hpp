#pragma once
// A GitHub pull request named in text: its web address (bare, in brackets or as a
// markdown link's target) or the short form owner/name#number. One parser for every
// place a person names a pull request: review pages, `review.open --pr`, ...
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenip::github {

inline constexpr std::string_view web_host = "github.com";

struct PullRef {
  std::string repo;  // "owner/name" as written
  std::uint64_t number = 0;
  bool operator==(const PullRef&) const = default;
};

// None when the text names no pull request. White space is not trimmed.
std::optional<PullRef> parse_pull_reference(std::string_view text);

// "https://github.com/owner/name/pull/7".
std::string pull_url(const PullRef& pull);

// Owner or name: ASCII letters, digits, "-", "." and "_", not starting with "-" or ".".
bool is_github_name(std::string_view name);

}  // namespace zenip::github
