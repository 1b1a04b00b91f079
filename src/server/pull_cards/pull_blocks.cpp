/*
 * Finds which pull request a text or property names and attaches its data to rendered `github`
 * blocks and to the page's list of pulls. Text is split into words, and the first one that parses
 * as a reference wins. That reference goes to the card cache, and the answer, which may be no
 * card, is packed together with the reference into the block's data. For a page, the work folders
 * and the maximum card age are looked up on first need and then shared by the blocks and the
 * property list.
 */
#include "server/pull_cards/pull_blocks.hpp"

#include <algorithm>
#include <filesystem>

#include "core/text.hpp"
#include "github/refresh.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/pull_cards/pull_cache.hpp"
#include "server/pull_cards/work_folders.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

// Gives both shapes of a value as a list, so callers need one loop. The value must hold a text or
// a list of texts: `std::get` throws for another alternative.
std::vector<std::string> value_texts(const model::PropertyValue& value) {
  if (const auto* one = std::get_if<std::string>(&value)) return {*one};
  return std::get<std::vector<std::string>>(value);
}

// The whole trimmed name has to match: " PRs " counts, "PR link" does not.
bool names_pull_requests(std::string_view name) {
  std::string lower(text::trim(name));
  for (auto& c : lower) c = text::ascii_lower(c);
  return lower == "pr" || lower == "prs" || lower == "pull request" || lower == "pull requests";
}

// Collapsing white space first leaves single spaces between words, so one `find` per word is
// enough. On the last word `space` is `npos`, `substr` takes all that remains, and the empty
// `rest` ends the loop.
std::optional<github::PullRef> first_pull_word(std::string_view text) {
  const auto collapsed = text::collapse_white_space(text);
  std::string_view rest = collapsed;
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    if (auto found = github::parse_pull_reference(rest.substr(0, space))) return found;
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  return std::nullopt;
}

}  // namespace

// Duplicates are dropped across all properties, not just within one: if `PR` and a later `PRs`
// name the same pull request, the entry keeps the name and text of `PR`.
std::vector<PropertyPull> pull_request_references(const std::vector<model::PropertyEntry>& properties) {
  std::vector<PropertyPull> found;
  for (const auto& property : properties) {
    if (!names_pull_requests(property.name)) continue;
    for (auto& text : value_texts(property.value)) {
      auto pull = first_pull_word(text);
      if (!pull) continue;
      const bool known = std::any_of(found.begin(), found.end(), [&](const PropertyPull& p) { return p.pull == *pull; });
      if (!known) found.push_back({std::move(*pull), property.name, std::move(text)});
    }
  }
  return found;
}

std::optional<github::PullRef> pull_ref_of_block(std::string_view text,
                                                 const std::vector<std::vector<std::string>>& property_values) {
  // Property values stand in only for a blank text. A text with words but no reference gives
  // nothing, so a mistyped block does not show some other pull request.
  if (!text::trim(text).empty()) return first_pull_word(text);
  for (const auto& values : property_values) {
    for (const auto& value : values) {
      if (auto found = first_pull_word(value)) return found;
    }
  }
  return std::nullopt;
}

// With no property values to fall back on, a blank block names no pull request. Its data is still
// written, without a name or card.
void fill_message_pull_block(ServerState& state, model::PluginRender& plugin, const std::string& document_id) {
  auto pull = pull_ref_of_block(plugin.source, {});
  std::optional<model::PullStatus> status;
  if (pull) {
    status = cached_pull_status(state.features().pull_cards, state.features().git_choice,
                                github::github_refresh_interval(), *pull, known_work_folders(state, document_id));
  }
  plugin.data = record::to_value(pull_block_data(pull, status));
}

void fill_pull_request_blocks(ServerState& state, model::PageView& page) {
  // Stays empty until a pull request is found, so a page that names none does not look up its
  // folders.
  std::optional<std::vector<stdfs::path>> folders;
  const auto folders_once = [&]() -> const std::vector<stdfs::path>& {
    if (!folders) folders = known_work_folders(state, page.document_id);
    return *folders;
  };
  // Values of every property are gathered, whatever its name, so a blank block can take its
  // reference from one not called `PR`.
  std::vector<std::vector<std::string>> property_values;
  for (const auto& property : page.entry.properties) property_values.push_back(value_texts(property.value));
  // Read once, and only when a pull request is to be shown: it reads the settings.
  std::optional<std::chrono::milliseconds> interval;
  const auto max_age = [&] {
    if (!interval) interval = github::github_refresh_interval();
    return *interval;
  };
  for (auto& block : page.blocks) {
    if (!block.plugin || block.plugin->plugin != "github") continue;
    auto pull = pull_ref_of_block(block.plugin->source, property_values);
    std::optional<model::PullStatus> status;
    if (pull)
      status = cached_pull_status(state.features().pull_cards, state.features().git_choice, max_age(), *pull,
                                  folders_once());
    block.plugin->data = record::to_value(pull_block_data(pull, status));
  }
  auto references = pull_request_references(page.entry.properties);
  // Without references `page.pulls` keeps what it held; otherwise it is cleared first, so filling
  // the same page again does not double the list.
  if (references.empty()) return;
  page.pulls.clear();
  for (auto& reference : references) {
    page.pulls.push_back({pull_block_data(reference.pull, cached_pull_status(state.features().pull_cards,
                                                                           state.features().git_choice, max_age(),
                                                                           reference.pull, folders_once())),
                          std::move(reference.property), std::move(reference.value)});
  }
}

}  // namespace zenip::server
