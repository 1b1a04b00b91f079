#pragma once
// Which kind of object a link names, read from its text alone: the objects of the
// services zenip previews (GitHub, GitLab, Jira, Confluence, Linear, Slack, Figma), or
// any other page on the open web. Matching is exact and byte for byte: nothing is
// percent-decoded, and a host written with a port or a user part matches no service.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/config.hpp"

namespace zenip::links {

struct JiraIssue {
  std::string site;  // the link's whole host
  std::string key;
  bool operator==(const JiraIssue&) const = default;
};
struct GithubPull {
  std::string repo;  // owner/name
  std::uint64_t number = 0;
  bool operator==(const GithubPull&) const = default;
};
struct GithubIssue {
  std::string repo;
  std::uint64_t number = 0;
  bool operator==(const GithubIssue&) const = default;
};
struct GithubCommit {
  std::string repo;
  std::string sha;
  bool operator==(const GithubCommit&) const = default;
};
struct GithubRun {
  std::string repo;
  std::uint64_t number = 0;  // the run's id
  bool operator==(const GithubRun&) const = default;
};
struct GithubRelease {
  std::string repo;
  std::string tag;
  bool operator==(const GithubRelease&) const = default;
};
enum class GitlabWhat { merge_request, issue, commit, pipeline };
struct Gitlab {
  std::string host;
  std::string project;  // its path, parts joined with "/"
  std::string id;
  GitlabWhat what = GitlabWhat::merge_request;
  bool operator==(const Gitlab&) const = default;
};
struct ConfluencePage {
  std::string host;
  std::string page_id;
  bool operator==(const ConfluencePage&) const = default;
};
struct LinearIssue {
  std::string key;
  bool operator==(const LinearIssue&) const = default;
};
struct SlackMessage {
  std::string channel;
  std::string ts;  // seconds "." microseconds
  bool operator==(const SlackMessage&) const = default;
};
struct FigmaLink {
  std::string file_key;
  std::optional<std::string> node_id;
  bool operator==(const FigmaLink&) const = default;
};
struct Page {
  std::string url;  // the link's whole text
  bool operator==(const Page&) const = default;
};

using LinkKind = std::variant<JiraIssue, GithubPull, GithubIssue, GithubCommit, GithubRun, GithubRelease, Gitlab,
                              ConfluencePage, LinearIssue, SlackMessage, FigmaLink, Page>;

// The services' own hosts.
inline constexpr std::string_view github_host = "github.com";
inline constexpr std::string_view linear_host = "linear.app";
inline constexpr std::string_view figma_host = "figma.com";
inline constexpr std::string_view slack_domain = "slack.com";
inline constexpr std::string_view atlassian_domain = "atlassian.net";
inline constexpr std::string_view gitlab_public_host = "gitlab.com";

// The service object a link names, or none. `gitlab_hosts` are the hosts that count
// as GitLab (gitlab_hosts() in the server).
std::optional<LinkKind> classify_link(std::string_view link, const std::vector<std::string>& gitlab_hosts);
// The same with the GitLab hosts read from config.toml.
std::optional<LinkKind> classify_link(std::string_view link);

// Any other http or https page whose host is not plainly local by its text:
// loopback, private and link-local addresses in any of their written forms
// ("127.1", "::ffff:10.0.0.1"), "localhost", ".local" and ".localhost" names and
// names without a dot are refused. Where a name leads is checked again when it is
// fetched (fetch_link_preview).
std::optional<Page> public_page_link(std::string_view link);

// The hosts counted as GitLab: none unless the `gitlab` table of config.toml is
// enabled; then its `hosts`, else GitLab's public host. Read on every call.
std::vector<std::string> gitlab_hosts();
// The same from a config.toml already read.
std::vector<std::string> gitlab_hosts(const config::Config& config);

// Name rules shared with the services' readers.
bool is_plain_name(std::string_view text);
bool is_issue_key(std::string_view text);
bool is_commit_sha(std::string_view text);
bool is_release_tag(std::string_view text);
// Decimal digits after an optional "+", within 64 bits.
std::optional<std::uint64_t> read_number(std::string_view text);

}  // namespace zenip::links
