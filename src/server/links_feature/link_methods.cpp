// The link methods: `link.unfurl` (a preview card of a link, answered from the
// process's cache, by joining the link's running lookup, or as pending), `link.kinds`
// (which of a page's links `link.unfurl` looks up now, so the pages ask for no other) and the
// pairing of the GitHub browser extension (`github_extension.pair`, `unpair`,
// `status`; pair and unpair are the human's alone, see api/human_only.cpp).
#include <iterator>
#include <string_view>
#include <variant>

#include "links/link_kind.hpp"
#include "links/unfurl.hpp"
#include "model/pages/link.hpp"
#include "model/pages/link_results.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/links_feature/extension_pairing.hpp"
#include "server/links_feature/link_lookups.hpp"
#include "settings/settings.hpp"

namespace zenip::server::links {
namespace {

constexpr std::string_view unsupported_text =
    "only Jira issues and GitHub pull requests, issues, commits, runs and releases are looked up, while their "
    "integration is on";

std::optional<zenip::links::LinkKind> kind_of(const std::string& url, const config::Config& config) {
  if (auto kind = zenip::links::classify_link(url, zenip::links::gitlab_hosts(config))) return kind;
  if (auto page = zenip::links::public_page_link(url)) return zenip::links::LinkKind(*page);
  return std::nullopt;
}

// The word for what a link names, as `link.kinds` answers it.
std::string_view kind_word(const zenip::links::LinkKind& kind) {
  using namespace zenip::links;
  static constexpr std::string_view words[] = {"jira_issue",     "github_pull",  "github_issue", "github_commit",
                                               "github_run",     "github_release", "gitlab",     "confluence_page",
                                               "linear_issue",   "slack_message", "figma",       "page"};
  static_assert(std::size(words) == std::variant_size_v<LinkKind>);
  return words[kind.index()];
}

// For each link, in order, the kind `link.unfurl` would look it up as, or null where it
// answers "unsupported_link": one read of config.toml for all of them.
json::value kinds(api::Call& call) {
  auto params = api::read_params<model::LinkKindsParams>(call.params);
  auto config = settings::load_config_or_default();
  model::LinkKinds answer;
  for (const auto& url : params.urls) {
    auto kind = kind_of(url, config);
    if (kind && zenip::links::kind_switched_on(*kind, config)) {
      answer.kinds.emplace_back(std::string(kind_word(*kind)));
    } else {
      answer.kinds.emplace_back(std::nullopt);
    }
  }
  return api::write_entry_result<methods::link_kinds>(answer);
}

async::Task<json::value> unfurl(api::Call& call) {
  auto params = api::read_params<model::UnfurlParams>(call.params);
  auto& lookups = link_lookups(*call.state);
  if (params.fresh) lookups.forget(params.url);
  // One read of config.toml serves the kind and its switch.
  auto config = settings::load_config_or_default();
  auto kind = kind_of(params.url, config);
  if (!kind || !zenip::links::kind_switched_on(*kind, config)) throw api::api_error("unsupported_link", unsupported_text);
  if (auto cached = lookups.cached(params.url)) co_return api::write_entry_result<methods::link_unfurl>(*cached);
  auto cell = lookups.join_or_start(params.url, *kind, *call.runtime);
  auto limit = lookup_answer_wait();
  auto answer = co_await LinkLookups::wait(std::move(cell), limit);
  if (!answer) {
    model::UnfurlResult pending;
    pending.pending = true;
    co_return api::write_entry_result<methods::link_unfurl>(pending);
  }
  co_return api::write_entry_result<methods::link_unfurl>(*answer);
}

json::value pair(api::Call&) {
  if (!settings::flag_enabled("github_extension")) {
    throw api::api_error("invalid_request", "Questions from GitHub is off; turn it on under Settings \u203a Experimental");
  }
  std::string key;
  try {
    key = pair_extension();
  } catch (const Error& error) {
    throw Error::from_body(api::request_error(error));
  }
  model::ExtensionPaired paired{std::move(key), extension_paired_at()};
  return api::write_entry_result<methods::github_extension_pair>(paired);
}

json::value unpair(api::Call&) {
  try {
    unpair_extension();
  } catch (const Error& error) {
    throw Error::from_body(api::request_error(error));
  }
  return api::write_entry_result<methods::github_extension_unpair>(model::ExtensionStatus{});
}

json::value status(api::Call&) {
  return api::write_entry_result<methods::github_extension_status>(model::ExtensionStatus{extension_paired_at()});
}

}  // namespace

void add_link_methods(api::MethodTable& table) {
  table.add(methods::link_unfurl, unfurl);
  table.add_now(methods::link_kinds, kinds);
  table.add_now(methods::github_extension_pair, pair);
  table.add_now(methods::github_extension_unpair, unpair);
  table.add_now(methods::github_extension_status, status);
}

}  // namespace zenip::server::links
