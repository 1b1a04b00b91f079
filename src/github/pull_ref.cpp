/*
 * Recognises a pull request in text and builds its web address. The text is first reduced to a
 * link target without brackets or quotes, then read as a web address and, failing that, as
 * owner/name#number. Both ways check owner and name by the same character rule.
 */
#include "github/pull_ref.hpp"

#include "core/text.hpp"

namespace zenip::github {

namespace {

// Splits at the first slash; a second one lands in the name and fails there, so "a/b/c" is
// refused.
bool split_repo(std::string_view repo) {
  auto slash = repo.find('/');
  if (slash == std::string_view::npos) return false;
  return is_github_name(repo.substr(0, slash)) && is_github_name(repo.substr(slash + 1));
}

// https://github.com/owner/name/pull/N[/...][?...][#...]
std::optional<PullRef> web_address(std::string_view text) {
  constexpr std::string_view scheme = "https://";
  if (!text.starts_with(scheme)) return std::nullopt;
  text.remove_prefix(scheme.size());
  auto host_end = text.find_first_of("/?#");
  // The host must match in full and be followed by a slash, so a port or a longer host name gives
  // none.
  if (text.substr(0, host_end) != web_host || host_end == std::string_view::npos || text[host_end] != '/') {
    return std::nullopt;
  }
  std::string_view path = text.substr(host_end + 1);
  path = path.substr(0, path.find_first_of("?#"));
  std::string_view parts[4];
  // Takes the first four segments and ignores the rest: "a/b/pull/7/files" still gives number 7.
  // Missing segments stay empty and fail the checks below.
  for (auto& part : parts) {
    auto slash = path.find('/');
    part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  if (!is_github_name(parts[0]) || !is_github_name(parts[1]) || parts[2] != "pull") return std::nullopt;
  auto number = text::parse_decimal(parts[3]);
  if (!number) return std::nullopt;
  return PullRef{std::string(parts[0]) + "/" + std::string(parts[1]), *number};
}

std::optional<PullRef> short_form(std::string_view text) {
  auto hash = text.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  std::string_view repo = text.substr(0, hash);
  auto number = text::parse_decimal(text.substr(hash + 1));
  if (!number || *number == 0 || !split_repo(repo)) return std::nullopt;
  return PullRef{std::string(repo), *number};
}

}  // namespace

bool is_github_name(std::string_view name) {
  if (name.empty() || name.front() == '-' || name.front() == '.') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<PullRef> parse_pull_reference(std::string_view text) {
  if (auto link = text.rfind("]("); link != std::string_view::npos) text = text.substr(link + 2);
  constexpr std::string_view trim = "<>()[]\"'";
  auto first = text.find_first_not_of(trim);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(trim) - first + 1);
  if (text.starts_with("https://")) {
    if (auto found = web_address(text)) return found;
  }
  return short_form(text);
}

std::string pull_url(const PullRef& pull) {
  return "https://" + std::string(web_host) + "/" + pull.repo + "/pull/" + std::to_string(pull.number);
}

}  // namespace zenip::github
