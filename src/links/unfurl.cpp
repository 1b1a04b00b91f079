/*
 * Sends a link to the lookup for its kind and, separately, tells whether that kind is switched on.
 * Both visit the LinkKind variant with a set of lambdas. The lookup does not consult the switches
 * itself, so a caller that must respect them asks kind_switched_on first. A kind added to the
 * variant needs its own lambda in unfurl_links, while the switch check would let it fall in with
 * the GitHub kinds.
 */
#include "links/unfurl.hpp"

#include "core/error.hpp"
#include "figma/rest.hpp"
#include "integrations/switches.hpp"
#include "links/cards.hpp"
#include "settings/migrate.hpp"
#include "settings/settings.hpp"

namespace zenip::links {
namespace {

// Joins lambdas into one object whose call operators overload each other, so std::visit picks the
// one that fits the type held.
template <class... F>
struct Visit : F... {
  using F::operator()...;
};

// `enabled` true and `chips` not false.
template <class Table>
bool chips_on(const std::optional<Table>& table) {
  // An unset value equals neither true nor false, so `enabled` left out reads as off and `chips`
  // left out as on. A missing table is off.
  return table && table->enabled == true && table->chips != false;
}

// Unset, or anything but the boolean false, counts as on.
bool link_previews_on(const config::Config& config) { return !(config.privacy && config.privacy->link_previews == false); }

// Without a token a Figma link is not looked up at all; why is not said.
bool figma_token_at_hand() {
  // A missing token shows itself as an exception, so the call alone is the test and its result is
  // dropped.
  try {
    figma::figma_token();
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

bool github_pull_requests_on() {
  // Before the settings migration the switch in config.toml is not consulted and pull requests
  // count as on.
  if (settings::predates_settings_migration()) return true;
  auto config = settings::load_config_or_default();
  return config.github && config.github->enabled == true && config.github->pull_requests != false;
}

bool kind_switched_on(const LinkKind& kind) { return kind_switched_on(kind, settings::load_config_or_default()); }

bool kind_switched_on(const LinkKind& kind, const config::Config& config) {
  auto on = [&](std::string_view id) { return integrations::integration_enabled(config, id); };
  // A lambda that names the held type is preferred over the generic one, so the last lambda gets
  // just the kinds not named above it, the GitHub ones.
  return std::visit(
      Visit{
          [&](const JiraIssue&) { return settings::predates_settings_migration() || chips_on(config.jira); },
          [&](const Gitlab&) { return on("gitlab"); },
          [&](const ConfluencePage&) { return on("confluence"); },
          [&](const LinearIssue&) { return on("linear"); },
          [&](const SlackMessage&) { return on("slack"); },
          [&](const FigmaLink&) { return figma_token_at_hand(); },
          [&](const Page&) { return link_previews_on(config); },
          [&](const auto&) { return settings::predates_settings_migration() || chips_on(config.github); },
      },
      kind);
}

std::expected<model::UnfurlResult, std::string> unfurl_links(const LinkKind& kind, const UnfurlContext& context) {
  return std::visit(Visit{
                        [&](const JiraIssue& k) { return unfurl_jira(k, context); },
                        [&](const GithubPull& k) { return unfurl_github_pull(k, context); },
                        [&](const GithubIssue& k) { return unfurl_github_issue(k); },
                        [&](const GithubCommit& k) { return unfurl_github_commit(k); },
                        [&](const GithubRun& k) { return unfurl_github_run(k); },
                        [&](const GithubRelease& k) { return unfurl_github_release(k); },
                        [&](const Gitlab& k) { return unfurl_gitlab(k); },
                        [&](const ConfluencePage& k) { return unfurl_confluence(k); },
                        [&](const LinearIssue& k) { return unfurl_linear(k); },
                        [&](const SlackMessage& k) { return unfurl_slack(k); },
                        [&](const FigmaLink& k) { return unfurl_figma(k, context); },
                        [&](const Page& k) { return unfurl_page(k, context); },
                    },
                    kind);
}

}  // namespace zenip::links
