#include "book/link_targets.hpp"

#include <algorithm>

#include "book/book_paths.hpp"
#include "book/link_move.hpp"

namespace zenip::book {

namespace {

// Whether `text` holds "parent" in any mix of cases.
bool holds_parent_key(std::string_view text) {
  constexpr std::string_view rest = "arent";
  for (std::size_t at = 0; at + 6 <= text.size(); ++at) {
    if (text[at] != 'p' && text[at] != 'P') continue;
    bool same = true;
    for (std::size_t k = 0; k < rest.size() && same; ++k) same = (text[at + 1 + k] | 0x20) == rest[k];
    if (same) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> link_targets_of_text(std::string_view text, const std::filesystem::path& folder) {
  std::vector<std::string> targets;
  // Every rewritten form names its target after one of these: most texts hold none.
  constexpr std::string_view openers[] = {"](", "]:", "src", "href"};
  if (std::none_of(std::begin(openers), std::end(openers),
                   [&](std::string_view opener) { return text.find(opener) != std::string_view::npos; }) &&
      !holds_parent_key(text))
    return targets;
  const std::function<void(std::string&&)> record = [&](std::string&& path) {
    if (is_lexically_plain(path)) {
      targets.push_back(std::move(path));
    } else {
      targets.push_back(std::filesystem::path(path).lexically_normal().native());
    }
  };
  scan_move_targets(text, folder, record);
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  targets.shrink_to_fit();  // kept with the book, one list per page
  return targets;
}

bool page_may_link_into(const Book& book, std::size_t index, const std::vector<std::string>& places) {
  if (index >= book.link_targets.size()) return true;
  const auto& targets = book.link_targets[index];
  return std::any_of(places.begin(), places.end(), [&](const std::string& place) {
    // The place itself sorts first of everything at or below it.
    auto at = std::lower_bound(targets.begin(), targets.end(), place);
    for (; at != targets.end() && at->starts_with(place); ++at) {
      if (at->size() == place.size() || (*at)[place.size()] == '/' || place.ends_with('/')) return true;
    }
    return false;
  });
}

}  // namespace zenip::book
