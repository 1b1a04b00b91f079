// Cards of service links, looked up through the stand-ins of gh, glab, acli and curl.
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "links/link_fakes.hpp"
#include "links/unfurl.hpp"
#include "model/pages/link.hpp"

namespace zenip::links {
namespace {

using testing::LinkFakes;

// Turns either outcome into one string, so a table row can hold a card's compact JSON or a failure
// behind the prefix "error: ". A caller that wants a pull_detail callback or a jira_site cell
// fills them into a context of its own.
std::string card_json(const LinkKind& kind, const UnfurlContext& context = {}) {
  auto got = unfurl_links(kind, context);
  if (!got) return "error: " + got.error();
  return json::to_compact(record::to_value(*got));
}

TEST(ServiceCards, GithubObjectsBecomeCards) {
  LinkFakes fakes;
  struct Case {
    LinkKind kind;
    std::string card;
  };
  // The whole JSON text is compared, so a missing, extra or reordered fact fails its row. Empty
  // parts leave their key out: pull 14 has no facts and no "facts" key, and the label "help" has
  // no "color". Several people share one fact, as in "a, b". The tone is derived apart from the
  // state: "in_progress" gives "progress" and "published" gives "open".
  const std::vector<Case> cases = {
      {GithubPull{"o/r", 12},
       R"({"title":"Add the topic","state":"open","card":{"place":"o/r","tone":"open","facts":[)"
       R"({"kind":"person","text":"mona"},{"kind":"branch","text":"topic → main"},{"kind":"diff","text":"+12 −3"}]}})"},
      {GithubPull{"o/r", 14}, R"({"title":"Draft closed","state":"closed","card":{"place":"o/r","tone":"closed"}})"},
      {GithubIssue{"o/r", 5},
       R"({"title":"Crash","state":"open","card":{"place":"o/r","tone":"open","facts":[{"kind":"person","text":"a, b"},)"
       R"({"kind":"label","text":"bug","color":"#d73a4a"},{"kind":"label","text":"help"}]}})"},
      {GithubCommit{"o/r", "abcdef1"},
       R"({"title":"Fix the thing","card":{"place":"o/r","facts":[{"kind":"person","text":"Ann"},)"
       R"({"kind":"time","text":"2024-05-01T10:00:00Z"},{"kind":"diff","text":"+5 −0 in 1 file"}]}})"},
      {GithubRun{"o/r", 99},
       R"({"title":"Fix the thing","state":"in_progress","card":{"place":"o/r · CI","tone":"progress","facts":[)"
       R"({"kind":"branch","text":"push · main"},{"kind":"time","text":"2024-05-01T10:00:00Z"}],)"
       R"("jobs":[{"name":"build","result":"success"},{"name":"test","result":"running"}]}})"},
      {GithubRelease{"o/r", "v1"},
       R"({"title":"v1","state":"published","card":{"place":"o/r","tone":"open","facts":[{"kind":"person","text":"rel"},)"
       R"({"kind":"time","text":"2024-01-01T00:00:00Z"},{"kind":"files","text":"2"}],"body":"Notes with spaces"}})"},
      {GithubPull{"o/r", 404}, "error: gh failed: HTTP 404: Not Found"},
  };
  for (const auto& c : cases) EXPECT_EQ(card_json(c.kind), c.card);
  // The commit's check runs were asked and their refusal left the fact out.
  auto calls = fakes.calls();
  // Recorded arguments are separated by tabs, so this is the whole command line; one more argument
  // on the call would make the search miss.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "gh\tapi\trepos/o/r/commits/abcdef1/check-runs"), calls.end());
}

TEST(ServiceCards, PullCardsAddTheIntegrationsChecksAndReviewsWhileItIsOn) {
  LinkFakes fakes;
  // pull_requests is not named here, yet the callback is asked below: left out, it counts as on.
  fakes.write_config("migrated = 1\n[github]\nenabled = true\n");
  UnfurlContext context;
  int asked = 0;
  // Takes the place of the integration's status lookup and counts its calls. It echoes the repo
  // and number it was asked for. One check passed and one failed, which must come out as "1
  // passed, 1 failed", and the single approving reviewer as "1 approved". The lambda refers to
  // asked, so context must not outlive this test body.
  context.pull_detail = [&](const std::string& repo, std::uint64_t number) {
    ++asked;
    model::PullStatus status;
    status.repo = repo;
    status.number = number;
    status.checks = {{"ci", {}, model::CheckState::success}, {"lint", {}, model::CheckState::failure}};
    status.reviewers = {{"a", {}, {}, model::ReviewerState::approved}};
    return std::optional(status);
  };
  auto on = unfurl_links(GithubPull{"o/r", 12}, context);
  ASSERT_TRUE(on);
  std::vector<std::string> kinds;
  for (const auto& fact : on->card->facts) kinds.push_back(fact.kind + ":" + fact.text);
  // The order is part of the check: the two added facts stand between the branch and the diff.
  EXPECT_EQ(kinds, (std::vector<std::string>{"person:mona", "branch:topic → main", "checks:1 passed, 1 failed",
                                             "review:1 approved", "diff:+12 −3"}));
  // Only the configuration changes between the two lookups, so the second must see the rewritten
  // file and not values held from the first. The three facts left are person, branch and diff.
  // That asked stays at 1 shows the callback was not run at all, rather than run and its answer
  // dropped.
  fakes.write_config("migrated = 1\n[github]\nenabled = true\npull_requests = false\n");
  auto off = unfurl_links(GithubPull{"o/r", 12}, context);
  ASSERT_TRUE(off);
  EXPECT_EQ(off->card->facts.size(), 3u);
  EXPECT_EQ(asked, 1);
}

TEST(ServiceCards, GitlabJiraAndConfluenceCardsComeFromTheirPrograms) {
  LinkFakes fakes;
  struct Case {
    LinkKind kind;
    std::string card;
  };
  // GitLab states serve as the tone unchanged ("opened", "running"), while Jira's "In Progress" is
  // mapped to "progress". The Jira row for the other site has the same issue key as the one before
  // it, so only the site can cause its refusal. The Confluence row runs before any [confluence]
  // section is written and still gives a card, with the site as its place.
  const std::vector<Case> cases = {
      {Gitlab{"gitlab.com", "group/sub/app", "42", GitlabWhat::merge_request},
       R"({"title":"Merge me","state":"opened","card":{"place":"group/sub/app","tone":"opened","facts":[{"kind":"person","text":"Gil"}]}})"},
      {Gitlab{"gitlab.com", "g/app", "7", GitlabWhat::pipeline},
       R"({"title":"main","state":"running","card":{"place":"g/app","tone":"running","facts":[{"kind":"person","text":"Pip"}]}})"},
      {JiraIssue{"acme.atlassian.net", "ABC-1"},
       R"({"title":"Fix login","state":"In Progress","card":{"place":"ABC · Alpha","tone":"progress","facts":[)"
       R"({"kind":"person","text":"Jo"},{"kind":"kind","text":"Bug"},{"kind":"time","text":"2024-05-01T10:00:00Z"}]}})"},
      {JiraIssue{"other.atlassian.net", "ABC-1"}, "error: acli is signed in to acme.atlassian.net, not other.atlassian.net"},
      {ConfluencePage{"acme.atlassian.net", "123"}, R"({"title":"Runbook","card":{"place":"acme.atlassian.net"}})"},
  };
  // The lookups' owner keeps the site acli named for every later lookup.
  UnfurlContext context;
  // One cell serves all the rows; the single "auth status" call counted at the end depends on this
  // sharing between the two Jira rows.
  context.jira_site = std::make_shared<JiraSiteCell>();
  for (const auto& c : cases) EXPECT_EQ(card_json(c.kind, context), c.card);
  // Once a site is configured, a Confluence link to another one ends in an error that names both.
  fakes.write_config("[confluence]\nsite = \"acme.atlassian.net\"\n");
  EXPECT_EQ(card_json(ConfluencePage{"x.atlassian.net", "1"}),
            "error: Confluence is set up for acme.atlassian.net, not x.atlassian.net");
  // acli was asked for its site once, and no work item of the other site was asked for.
  auto calls = fakes.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "acli\tjira\tauth\tstatus"), 1);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.starts_with("acli\tjira\tworkitem"); }), 1);
}

TEST(ServiceCards, LinearAndSlackAreAskedThroughCurlWithTheSecretOffTheCommandLine) {
  LinkFakes fakes;
  // These two lookups must come before store_secret: the fresh home has an empty keychain folder,
  // and the error has to say which key or token is missing.
  EXPECT_EQ(card_json(LinearIssue{"ENG-1"}), "error: the keychain holds no Linear key");
  EXPECT_EQ(card_json(SlackMessage{"C0123", "1.000001"}), "error: the keychain holds no Slack token");
  fakes.store_secret("linear", "lin_secret");
  fakes.store_secret("slack", "xoxb-secret");
  EXPECT_EQ(card_json(LinearIssue{"ENG-1"}),
            R"({"title":"Ship it","state":"Canceled","card":{"place":"Core","tone":"closed","facts":[{"kind":"person","text":"Lin"}]}})");
  // A refusal by status passes on the address, the status and the answer's body, so the reader
  // sees the service's own message.
  EXPECT_EQ(card_json(LinearIssue{"ENG-401"}),
            R"(error: https://api.linear.app/graphql answered 401: {"errors":[{"message":"bad key"}]})");
  // The first line of the message becomes the title, while the body keeps both lines.
  EXPECT_EQ(card_json(SlackMessage{"C0123", "1.000001"}),
            R"({"title":"First line","card":{"body":"First line\nsecond line"}})");
  // Slack reports this failure as a word inside its answer, and that word ends the error text.
  EXPECT_EQ(card_json(SlackMessage{"C9", "1.000001"}), "error: Slack answered channel_not_found");
  // Both stored values, "lin_secret" and "xoxb-secret", contain "secret", so one search covers
  // them. Arguments of a running program can be read from the process list, which is why neither
  // may appear there.
  for (const auto& call : fakes.calls()) {
    if (call.starts_with("curl\t")) {
      EXPECT_EQ(call.find("secret"), std::string::npos) << call;
    }
  }
  auto log = zenip::testing::read_text(fakes.dir / "calls.log");
  // The log also holds the configuration given to curl, on lines that do not begin with "curl\t";
  // the loop above skips those by its prefix test. Linear's key is sent bare, Slack's token after
  // "Bearer ".
  EXPECT_NE(log.find("header = \"Authorization: lin_secret\""), std::string::npos) << log;
  EXPECT_NE(log.find("header = \"Authorization: Bearer xoxb-secret\""), std::string::npos);
}

}  // namespace
}  // namespace zenip::links
