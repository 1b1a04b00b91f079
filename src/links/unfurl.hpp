#pragma once
// One lookup of a link by its kind: asks the service that owns the object (gh, glab,
// acli, Linear's or Slack's API through curl, or the page itself) and builds the
// answer with its card. A failure is one error text, never an exception. Blocks; the
// server runs it on its blocking pool.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "config/config.hpp"
#include "links/acli_jira_site.hpp"
#include "links/address_policy.hpp"
#include "links/link_kind.hpp"
#include "model/pages/link.hpp"
#include "model/reviews/pull_request.hpp"

namespace zenip::links {

// The pull request's checks and reviews as the GitHub integration keeps them.
using PullDetailSource = std::function<std::optional<model::PullStatus>(const std::string& repo, std::uint64_t number)>;

struct UnfurlContext {
  const FetchNetwork* network = &open_web();
  PullDetailSource pull_detail;  // none: pull cards carry no checks or reviews
  // The Jira site acli named, kept by the lookups' owner; shared, as a lookup may still
  // run on the blocking pool when its owner goes. None: each Jira lookup asks acli.
  std::shared_ptr<JiraSiteCell> jira_site;
};

std::expected<model::UnfurlResult, std::string> unfurl_links(const LinkKind& kind, const UnfurlContext& context = {});

// Whether the kind may be looked up now: its integration's switch in config.toml
// (read anew), the transition from an older version, privacy.link_previews for pages.
bool kind_switched_on(const LinkKind& kind);
// The same from a config.toml already read (one read per call of link.unfurl).
bool kind_switched_on(const LinkKind& kind, const config::Config& config);

// Whether pull cards add the integration's checks and reviews.
bool github_pull_requests_on();

}  // namespace zenip::links
