/*
 * Checks how the text of a link is sorted before anything is looked up. classify_link reads
 * service links into their kinds and needs the list of GitLab hosts to recognise theirs.
 * public_page_link does not look at kinds: it accepts or refuses a link by its scheme and host.
 * read_ip_address and is_public_address are checked directly for the written forms and range edges
 * of addresses. The inputs are literal strings and the tests share only a constant host list, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include "links/address_policy.hpp"
#include "links/link_kind.hpp"

namespace zenip::links {
namespace {

// git.example.org stands for a self-hosted GitLab, which must be read just like gitlab.com.
const std::vector<std::string> gitlab = {"gitlab.com", "git.example.org"};

TEST(LinkKinds, ServiceLinksAreReadIntoTheirKinds) {
  struct Case {
    std::string link;
    std::optional<LinkKind> kind;
  };
  // A number that does not fit is refused, not wrapped: 99999999999999999999 is above the 64-bit
  // maximum 18446744073709551615. A commit of seven hex digits is accepted, one of five is not.
  // The last six digits of a Slack link are the fraction, so p1234567 becomes 1.234567, while
  // p123456 leaves nothing before the dot and is refused. Figma's node-id=1-2 becomes "1:2".
  // Owners may not start with a dash, Jira keys must be upper case, and plain http is no GitHub
  // link.
  const std::vector<Case> cases = {
      {"https://github.com/o/r/pull/12#discussion", GithubPull{"o/r", 12}},
      {"https://github.com/o/r/pull/7/files", GithubPull{"o/r", 7}},
      {"https://github.com/o/r/pull/abc", std::nullopt},
      {"https://github.com/o/r/issues/+3", GithubIssue{"o/r", 3}},
      {"https://github.com/o/r/commit/abcdef1", GithubCommit{"o/r", "abcdef1"}},
      {"https://github.com/o/r/commit/abcde", std::nullopt},
      {"https://github.com/o/r/actions/runs/99/job/5", GithubRun{"o/r", 99}},
      {"https://github.com/o/r/releases/tag/1.2.0", GithubRelease{"o/r", "1.2.0"}},
      {"https://github.com/o/r/releases/tag/1.2.0/x", std::nullopt},
      {"https://github.com/-o/r/pull/1", std::nullopt},
      {"https://github.com/o/r/pull/99999999999999999999", std::nullopt},
      {"http://github.com/o/r/pull/1", std::nullopt},
      {"https://acme.atlassian.net/browse/ABC-1?focusedId=2", JiraIssue{"acme.atlassian.net", "ABC-1"}},
      {"https://acme.atlassian.net/browse/abc-1", std::nullopt},
      {"https://acme.atlassian.net/wiki/spaces/ENG/pages/123/Title",
       ConfluencePage{"acme.atlassian.net", "123"}},
      {"https://linear.app/team/issue/ENG-42/some-title", LinearIssue{"ENG-42"}},
      {"https://linear.app/team/project/x", std::nullopt},
      {"https://acme.slack.com/archives/C0123/p1234567", SlackMessage{"C0123", "1.234567"}},
      {"https://acme.slack.com/archives/C0123/p1234567890", SlackMessage{"C0123", "1234.567890"}},
      {"https://acme.slack.com/archives/C0123/p123456", std::nullopt},
      {"https://gitlab.com/group/sub/app/-/merge_requests/42",
       Gitlab{"gitlab.com", "group/sub/app", "42", GitlabWhat::merge_request}},
      {"https://git.example.org/g/app/-/pipelines/7", Gitlab{"git.example.org", "g/app", "7", GitlabWhat::pipeline}},
      {"https://git.example.org/g/app/-/commit/abcdef12", Gitlab{"git.example.org", "g/app", "abcdef12", GitlabWhat::commit}},
      {"https://gitlab.com/-/issues/1", std::nullopt},
      {"https://www.figma.com/design/AbC123/Name?node-id=1-2", FigmaLink{"AbC123", "1:2"}},
      {"https://figma.com/file/Ab-C/Name", std::nullopt},
      {"https://example.com", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_link(c.link, gitlab), c.kind) << c.link;
  }
}

TEST(LinkKinds, GitlabLinksNeedTheirHostListed) {
  // With an empty list even gitlab.com is not taken for GitLab, but the link is still good as an
  // ordinary page.
  EXPECT_EQ(classify_link("https://gitlab.com/g/app/-/issues/3", {}), std::nullopt);
  EXPECT_TRUE(public_page_link("https://gitlab.com/g/app/-/issues/3"));
}

TEST(LinkKinds, OnlyPagesOnTheOpenWebArePages) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.com", true},
      {"http://example.com/a?b#c", true},
      {"http://8.8.8.8/", true},
      {"http://1.2.3.4.example.com/", true},
      {"https://[2001:db8::1]/", true},
      {"http://localhost:8080/", false},
      {"http://LOCALHOST/", false},
      {"http://printer.local/", false},
      {"http://app.localhost/", false},
      {"http://intranet/", false},
      {"http://10.0.0.1/", false},
      {"http://192.168.1.5/", false},
      {"http://172.16.0.1/", false},
      {"http://169.254.169.254/latest/meta-data", false},
      {"http://100.64.0.1/", false},
      {"http://0.1.2.3/", false},
      {"http://127.1/", false},
      {"http://2130706433/", false},
      {"http://0x7f.0.0.1/", false},
      {"http://[::1]/", false},
      {"http://[::]/", false},
      {"http://[::ffff:127.0.0.1]/", false},
      {"http://[::ffff:10.1.2.3]/", false},
      {"http://[fe80::1]/", false},
      {"http://[fd00::1]/", false},
      {"ftp://example.com/", false},
      {"mailto:someone@example.com", false},
      {"not a link", false},
  };
  for (const auto& [link, page] : cases) {
    EXPECT_EQ(public_page_link(link).has_value(), page) << link;
  }
  EXPECT_EQ(public_page_link("https://example.com/x")->url, "https://example.com/x");
}

TEST(AddressPolicy, ReadsEveryWrittenFormOfAnAddress) {
  // Printing gives one normal form: the short address is filled up to four parts, and an IPv6
  // address keeps its brackets.
  EXPECT_EQ(ip_text(*read_ip_address("127.1")), "127.0.0.1");
  EXPECT_EQ(ip_text(*read_ip_address("[::1]")), "[::1]");
  EXPECT_FALSE(read_ip_address("example.com"));
  EXPECT_FALSE(is_public_address(*read_ip_address("::127.0.0.1")));
  EXPECT_TRUE(is_public_address(*read_ip_address("::ffff:8.8.8.8")));
  EXPECT_TRUE(is_public_address(*read_ip_address("100.128.0.1")));
  EXPECT_FALSE(is_public_address(*read_ip_address("100.127.255.255")));
}

}  // namespace
}  // namespace zenip::links
