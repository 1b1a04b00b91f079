/*
 * Declares one lookup for each kind of link, and the two helpers they share for building facts. A
 * lookup gives a filled result or, as the error of Lookup, a text that says why there is none.
 */
#pragma once
// Internal to src/links: the lookup of each kind (unfurl.cpp dispatches to them).
#include <expected>
#include <string>

#include "links/unfurl.hpp"

namespace zenip::links {

using Lookup = std::expected<model::UnfurlResult, std::string>;

// The context is passed just to the lookups that need more than the parsed link.
Lookup unfurl_github_pull(const GithubPull& pull, const UnfurlContext& context);
Lookup unfurl_github_issue(const GithubIssue& issue);
Lookup unfurl_github_commit(const GithubCommit& commit);
Lookup unfurl_github_run(const GithubRun& run);
Lookup unfurl_github_release(const GithubRelease& release);
Lookup unfurl_gitlab(const Gitlab& object);
Lookup unfurl_jira(const JiraIssue& issue, const UnfurlContext& context);
Lookup unfurl_confluence(const ConfluencePage& page);
Lookup unfurl_linear(const LinearIssue& issue);
Lookup unfurl_slack(const SlackMessage& message);
Lookup unfurl_page(const Page& page, const UnfurlContext& context);
Lookup unfurl_figma(const FigmaLink& link, const UnfurlContext& context);

// "+{} −{}" with " in 1 file" / " in {} files" when a count is given.
std::optional<model::CardFact> diff_fact(const json::value& additions, const json::value& deletions,
                                         std::optional<std::size_t> files);

// A missing text adds nothing, so callers can pass an optional field straight in without a test.
// Facts are appended, so the order of calls is their order on the card.
inline void add_fact(model::LinkCard& card, std::string kind, std::optional<std::string> text,
                     std::optional<std::string> color = std::nullopt) {
  if (text) card.facts.push_back({std::move(kind), std::move(*text), std::move(color)});
}

}  // namespace zenip::links
