/*
 * Decides from the text of a link alone which service's object it names, without any request.
 * classify_link picks the service by host and hands the path segments to that service's function,
 * which checks each part it keeps before building a LinkKind; a form it does not know gives none.
 * public_page_link is a separate test for ordinary web pages. The GitLab hosts come from the
 * settings, the other hosts are fixed.
 */
#include "links/link_kind.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "core/text.hpp"
#include "integrations/figma_url.hpp"
#include "links/address_policy.hpp"
#include "settings/settings.hpp"

namespace zenip::links {
namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool ascii_alnum(char c) { return ascii_digit(c) || ascii_upper(c) || (c >= 'a' && c <= 'z'); }
bool ascii_hex(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool all_of(std::string_view text, bool (*test)(char)) {
  for (char c : text) {
    if (!test(c)) return false;
  }
  return true;
}

bool is_digits(std::string_view text) { return !text.empty() && all_of(text, ascii_digit); }

// Empty segments are dropped, so "a//b/" gives "a" and "b", and a final slash makes no difference
// to the counts tested below. The views point into the given path.
std::vector<std::string_view> path_segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A host that is a plain name, ".", and the domain.
bool is_site_of(std::string_view host, std::string_view domain) {
  // The length test asks for at least one character before the dot, so the bare domain is refused.
  if (host.size() <= domain.size() + 1 || !host.ends_with(domain)) return false;
  std::string_view rest = host.substr(0, host.size() - domain.size());
  // Without the dot, any longer name that merely ends in the domain's letters would match.
  if (!rest.ends_with('.')) return false;
  return is_plain_name(rest.substr(0, rest.size() - 1));
}

bool figma_node_char(char c) { return ascii_digit(c) || c == ':' || c == ';'; }

// Figma writes a layer as node-id=1-2 in the query; its API names it 1:2.
std::optional<std::string> figma_node_of(std::string_view link) {
  // Takes the first node-id of the query and leaves out the fragment: "?node-id=1-2&t=x#y" gives
  // "1:2".
  auto query_at = link.find('?');
  if (query_at == std::string_view::npos) return std::nullopt;
  std::string_view query = link.substr(query_at + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    std::string_view pair = query.substr(0, query.find('&'));
    // The last pair has no "&" after it, so pair.size() + 1 would be one more than is left; min
    // stops at the end.
    query.remove_prefix(std::min(query.size(), pair.size() + 1));
    if (!pair.starts_with("node-id=")) continue;
    std::string node(pair.substr(8));
    for (auto& c : node) {
      if (c == '-') c = ':';
    }
    // %3A is how some links carry the colon.
    for (auto at = node.find("%3A"); at != std::string::npos; at = node.find("%3A")) node.replace(at, 3, ":");
    return node;
  }
  return std::nullopt;
}

std::optional<LinkKind> figma_kind(std::string_view link) {
  std::string_view rest = link.substr(8);
  if (rest.starts_with("www.")) rest.remove_prefix(4);
  if (!rest.starts_with(figma_host) || rest.substr(figma_host.size()).substr(0, 1) != "/") return std::nullopt;
  rest.remove_prefix(figma_host.size() + 1);
  std::string handed = "https://" + std::string(figma_host) + "/" + std::string(rest);
  auto parsed = integrations::parse_figma_url(handed);
  if (!parsed) return std::nullopt;
  // The key becomes part of API paths, so only letters and digits are let through.
  if (parsed->key.empty() || !all_of(parsed->key, ascii_alnum)) return std::nullopt;
  FigmaLink kind{parsed->key, figma_node_of(rest)};
  // A node id with other characters is dropped, not the whole link, which then stands for the
  // file.
  if (kind.node_id && (kind.node_id->empty() || !all_of(*kind.node_id, figma_node_char))) kind.node_id.reset();
  return kind;
}

// GitLab sets "-" between the project and its objects, and a project may lie in nested groups. In
// "group/sub/app/-/issues/12" the dash is at 3, the project is "group/sub/app" and the id "12".
std::optional<LinkKind> gitlab_kind(std::string_view host, const std::vector<std::string_view>& segments) {
  std::size_t dash = 0;
  while (dash < segments.size() && segments[dash] != "-") ++dash;
  // Refuses a path without "-", one without a project before it, and one with fewer than two
  // segments after it. Segments after the id are ignored.
  if (dash == segments.size() || dash == 0 || segments.size() < dash + 3) return std::nullopt;
  std::string project;
  for (std::size_t i = 0; i < dash; ++i) {
    if (!is_plain_name(segments[i])) return std::nullopt;
    if (i) project += '/';
    project += segments[i];
  }
  std::string_view word = segments[dash + 1];
  std::string_view id = segments[dash + 2];
  GitlabWhat what;
  if (word == "merge_requests" && is_digits(id)) {
    what = GitlabWhat::merge_request;
  } else if (word == "issues" && is_digits(id)) {
    what = GitlabWhat::issue;
  } else if (word == "pipelines" && is_digits(id)) {
    what = GitlabWhat::pipeline;
  } else if (word == "commit" && is_commit_sha(id)) {
    what = GitlabWhat::commit;
  } else {
    return std::nullopt;
  }
  return Gitlab{std::string(host), project, std::string(id), what};
}

// A Jira link must be exactly "browse" and a key. A Confluence link may go on after the page's
// number, where the title usually stands; the space in s[2] is not checked.
std::optional<LinkKind> atlassian_kind(std::string_view host, const std::vector<std::string_view>& s) {
  if (s.size() == 2 && s[0] == "browse" && is_issue_key(s[1])) return JiraIssue{std::string(host), std::string(s[1])};
  if (s.size() >= 5 && s[0] == "wiki" && s[1] == "spaces" && s[3] == "pages" && is_digits(s[4])) {
    return ConfluencePage{std::string(host), std::string(s[4])};
  }
  return std::nullopt;
}

// Owner and repository must both be plain names, since they become part of the API path. Issue,
// commit, pull and run links may carry more segments, so "pull/12/files" is still pull request 12;
// a release link must end with its tag.
std::optional<LinkKind> github_kind(const std::vector<std::string_view>& s) {
  if (s.size() < 2 || !is_plain_name(s[0]) || !is_plain_name(s[1])) return std::nullopt;
  std::string repo = std::string(s[0]) + "/" + std::string(s[1]);
  if (s.size() < 4) return std::nullopt;
  if (s[2] == "issues") {
    if (auto n = read_number(s[3])) return GithubIssue{repo, *n};
  } else if (s[2] == "commit") {
    if (is_commit_sha(s[3])) return GithubCommit{repo, std::string(s[3])};
  } else if (s[2] == "pull") {
    if (auto n = read_number(s[3])) return GithubPull{repo, *n};
  } else if (s.size() >= 5 && s[2] == "actions" && s[3] == "runs") {
    if (auto n = read_number(s[4])) return GithubRun{repo, *n};
  } else if (s.size() == 5 && s[2] == "releases" && s[3] == "tag" && is_release_tag(s[4])) {
    return GithubRelease{repo, std::string(s[4])};
  }
  return std::nullopt;
}

// A Slack permalink writes the message's timestamp without its dot, after a "p".
std::optional<LinkKind> slack_kind(const std::vector<std::string_view>& s) {
  if (s.size() != 3 || s[0] != "archives" || s[1].empty() || !all_of(s[1], ascii_alnum)) return std::nullopt;
  std::string_view p = s[2];
  // Eight characters mean seven digits, so at least one remains before the dot.
  if (!p.starts_with('p') || p.size() < 8 || !is_digits(p.substr(1))) return std::nullopt;
  std::string_view digits = p.substr(1);
  // The last six digits are the fraction: "p1700000000123456" gives "1700000000.123456".
  std::string ts = std::string(digits.substr(0, digits.size() - 6)) + "." + std::string(digits.substr(digits.size() - 6));
  return SlackMessage{std::string(s[1]), ts};
}

// Besides the known local endings, a name without any dot counts as local, as "intranet" does.
// Only the name is judged; nothing is resolved.
bool local_name(std::string_view host) {
  const std::string lower = text::ascii_lowered(host);
  std::string_view name = lower;
  if (name.ends_with('.')) name.remove_suffix(1);  // "localhost." is localhost
  return name == "localhost" || name.ends_with(".local") || name.ends_with(".localhost") ||
         name.find('.') == std::string_view::npos;
}

}  // namespace

// Refusing a first "." also keeps out "." and "..", and refusing a first "-" keeps out names that
// read as an option.
bool is_plain_name(std::string_view text) {
  if (text.empty() || text[0] == '-' || text[0] == '.') return false;
  for (char c : text) {
    if (!ascii_alnum(c) && c != '.' && c != '-' && c != '_') return false;
  }
  return true;
}

// Splits at the first "-": "AB2-17" passes, while "A-B-17" fails because "B-17" is not all digits.
// Lower-case letters before the dash are refused.
bool is_issue_key(std::string_view text) {
  auto dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  std::string_view before = text.substr(0, dash);
  std::string_view after = text.substr(dash + 1);
  if (before.empty() || !ascii_upper(before[0]) || !is_digits(after)) return false;
  for (char c : before) {
    if (!ascii_upper(c) && !ascii_digit(c) && c != '_') return false;
  }
  return true;
}

// Takes shortened hashes from 7 digits up to the full 40, in either case.
bool is_commit_sha(std::string_view text) { return text.size() >= 7 && text.size() <= 40 && all_of(text, ascii_hex); }

// Unlike a plain name, a tag may hold "+", as in "v1.2.0+build". A slash or a percent sign is
// refused.
bool is_release_tag(std::string_view text) {
  if (text.empty() || text[0] == '-') return false;
  for (char c : text) {
    if (!ascii_alnum(c) && c != '+' && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

// Allows one leading "+" and gives none for an empty text, any other character or a number beyond
// 64 bits.
std::optional<std::uint64_t> read_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (!is_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    std::uint64_t digit = std::uint64_t(c - '0');
    // Tests before multiplying, as unsigned overflow would wrap silently. With value
    // 1844674407370955161 a next digit 5 gives exactly the maximum and passes; with 6 the limit
    // falls by one and the text is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<LinkKind> classify_link(std::string_view link, const std::vector<std::string>& gitlab) {
  if (link.starts_with("https://")) {
    std::string_view rest = link.substr(8);
    if (rest.starts_with("www.")) rest.remove_prefix(4);
    // Figma goes first and gets the whole link, because its node id stands in the query that is
    // cut off below.
    if (rest.starts_with(figma_host) && rest.substr(figma_host.size()).starts_with('/')) return figma_kind(link);
  }
  if (!link.starts_with("https://")) return std::nullopt;
  std::string_view rest = link.substr(8);
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto slash = rest.find('/');
  // A host without a slash after it names no object.
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = rest.substr(0, slash);
  auto segments = path_segments(rest.substr(slash + 1));
  if (host == linear_host) {
    // The first segment is not checked, and a title after the key is ignored.
    if (segments.size() >= 3 && segments[1] == "issue" && is_issue_key(segments[2])) {
      return LinearIssue{std::string(segments[2])};
    }
    return std::nullopt;
  }
  // The host must be a plain name and a dot before the domain. The name itself is not kept in the
  // SlackMessage.
  if (host.ends_with(std::string(".") + std::string(slack_domain)) &&
      is_plain_name(host.substr(0, host.size() - slack_domain.size() - 1))) {
    return slack_kind(segments);
  }
  // Configured hosts are compared before Atlassian and GitHub, so a host on this list is read by
  // GitLab's rules.
  for (const auto& gitlab_host : gitlab) {
    if (host == gitlab_host) return gitlab_kind(host, segments);
  }
  if (is_site_of(host, atlassian_domain)) return atlassian_kind(host, segments);
  if (host == github_host) return github_kind(segments);
  return std::nullopt;
}

// Loads the settings on each call; with many links, the hosts can be read once and given to the
// other overload.
std::optional<LinkKind> classify_link(std::string_view link) { return classify_link(link, gitlab_hosts()); }

// Accepts http and https links to a public IP address or to a host name that does not look local.
// The link is kept unchanged, query and fragment included.
std::optional<Page> public_page_link(std::string_view link) {
  auto parsed = boost::urls::parse_uri(link);
  if (!parsed) return std::nullopt;
  const auto& url = *parsed;
  if (url.scheme() != "http" && url.scheme() != "https") return std::nullopt;
  if (!url.has_authority()) return std::nullopt;
  std::string host(url.encoded_host_address());
  if (host.empty()) return std::nullopt;
  // An IPv6 address may stand in brackets in a URL; they are taken off before it is read as an
  // address.
  if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (auto address = read_ip_address(host)) {
    // A host that ends in this branch is judged by its address alone; the tests on names below do
    // not apply to it.
    if (!is_public_address(*address)) return std::nullopt;
  } else if (host.find(':') != std::string::npos || local_name(host)) {
    return std::nullopt;
  }
  return Page{std::string(link)};
}

std::vector<std::string> gitlab_hosts() { return gitlab_hosts(settings::load_config_or_default()); }

// Without a GitLab section, or with enabled anything but true, the list is empty and no link is
// taken for GitLab's. A list in the settings replaces the public host instead of adding to it,
// even when that list is empty.
std::vector<std::string> gitlab_hosts(const config::Config& config) {
  if (!config.gitlab || config.gitlab->enabled != true) return {};
  if (config.gitlab->hosts) return *config.gitlab->hosts;
  return {std::string(gitlab_public_host)};
}

}  // namespace zenip::links
