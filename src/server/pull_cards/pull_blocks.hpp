#pragma once
// Pull requests shown in a rendered page: each `github` block gets its live data (the
// pull request it names, the refresh interval and the kept card when one is fresh),
// and `pulls` lists the pull requests the page's properties name, each with its card.
// Rendering never waits for GitHub: only the cache is peeked, and the page asks
// `github.pull` itself for a card it did not get.
#include <optional>
#include <string>
#include <vector>

#include "github/pull_ref.hpp"
#include "model/pages/page.hpp"

namespace zenip::server {

class ServerState;

// A pull request named by a property `PR`, `PRs`, `Pull request` or `Pull requests`
// (any case): the first word of each value text that reads as one, once each.
struct PropertyPull {
  github::PullRef pull;
  std::string property;  // as the page writes it
  std::string value;     // the whole text that named it
};
std::vector<PropertyPull> pull_request_references(const std::vector<model::PropertyEntry>& properties);

// The pull request a `github` block names: the first word of its text that is one;
// for a blank text, the first word of the page's property values that is one.
std::optional<github::PullRef> pull_ref_of_block(std::string_view text,
                                                 const std::vector<std::vector<std::string>>& property_values);

// Fills one `github` block of a conversation message (no page properties), with the
// document's known work folders. Runs git like the page's. Never fails.
void fill_message_pull_block(ServerState& state, model::PluginRender& plugin, const std::string& document_id);

// Fills the page's `github` blocks and its `pulls`. Runs git (the local heads): call
// it on the blocking pool, without the state lock. Never fails.
void fill_pull_request_blocks(ServerState& state, model::PageView& page);

}  // namespace zenip::server
