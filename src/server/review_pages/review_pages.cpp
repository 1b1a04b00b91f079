/*
 * Reads a page's front matter properties into a `ReviewPage`, touching neither the store nor git.
 * `review_page_properties` decides from `Review` whether the page is a review at all, then fetches
 * each other property through `page_property_text` and resolves `Repo` through
 * `review_repo_folder`.
 */
#include "server/review_pages/review_pages.hpp"

#include <cstdlib>

#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/text.hpp"

namespace zenip::server {

std::optional<std::string> page_property_text(const std::vector<model::PropertyEntry>& properties,
                                              std::string_view name) {
  for (const auto& property : properties) {
    // The first match ends the search either way: an empty `Branch` followed by `Branch: main`
    // gives none, not "main".
    if (!text::equals_ascii_caseless(property.name, name)) continue;
    std::string value;
    if (const auto* single = std::get_if<std::string>(&property.value)) {
      value = *single;
    } else if (const auto& list = std::get<std::vector<std::string>>(property.value); !list.empty()) {
      value = list.front();
    }
    std::string clean(text::trim(value));
    if (clean.empty()) return std::nullopt;
    return clean;
  }
  return std::nullopt;
}

// For the page "/books/a/review.md", "../code" becomes "/books/code". An absolute value replaces
// the page's folder when joined, so "/src/app" stays as it is.
std::filesystem::path review_repo_folder(std::string_view value, const std::filesystem::path& page_file) {
  // A folder under the home is taken as written below it, neither made absolute nor
  // cleaned of "..": the repository lookup reads what the page says.
  if (auto below = home_path::below_home(value)) return *below;
  std::filesystem::path folder = page_file.has_parent_path() ? page_file.parent_path() : std::filesystem::path("/");
  std::filesystem::path joined = folder / std::filesystem::path(value);
  std::error_code error;
  auto absolute = fs::absolute(joined, error);
  // Without a usable current folder the joined path is returned as it is, possibly still relative.
  if (error) return joined;
  return absolute.lexically_normal();
}

// An unknown `Review` value returns before the other properties are read.
std::optional<ReviewPage> review_page_properties(const model::PageEntry& page) {
  auto review = page_property_text(page.properties, "Review");
  if (!review) return std::nullopt;
  ReviewPage found;
  if (text::equals_ascii_caseless(*review, "pull")) {
    found.kind = ReviewKind::pull;
  } else if (text::equals_ascii_caseless(*review, "branch")) {
    found.kind = ReviewKind::branch;
  } else {
    return std::nullopt;
  }
  found.file = page.path;
  const auto& properties = page.properties;
  // Read for both kinds, so a `Review: branch` page can carry a pull request too. A value that
  // does not parse leaves `pull` empty and the page is still a review.
  if (auto pr = page_property_text(properties, "PR")) found.pull = github::parse_pull_reference(*pr);
  found.done = page_property_text(properties, "Done");
  if (auto repo = page_property_text(properties, "Repo")) found.repo = review_repo_folder(*repo, page.path);
  found.branch = page_property_text(properties, "Branch");
  found.base = page_property_text(properties, "Base");
  found.reviewed = page_property_text(properties, "Reviewed");
  found.conversation = page_property_text(properties, "Conversation");
  return found;
}

}  // namespace zenip::server
