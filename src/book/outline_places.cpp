#include "book/outline_places.hpp"

#include <algorithm>

#include "book/book_walk.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

namespace {

// The top-level pages' indexes in `pages`, in order.
std::vector<std::size_t> top_level_pages(const model::PageList& pages) {
  std::vector<std::size_t> tops;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].parent) tops.push_back(i);
  }
  return tops;
}

// The first of `tops` whose page does not sort before `entry` (tops.size() when none):
// the top-level pages stand in sorted order.
std::size_t first_not_before(const model::PageList& pages, const std::vector<std::size_t>& tops,
                             const EntryOf& entry_of, const SortableEntry& entry) {
  auto at = std::partition_point(tops.begin(), tops.end(), [&](std::size_t i) {
    return compare_order_key_paths(entry_of(pages[i]), entry) < 0;
  });
  return static_cast<std::size_t>(at - tops.begin());
}

}  // namespace

std::optional<std::size_t> top_level_place(const model::PageList& pages, const EntryOf& entry_of,
                                           const SortableEntry& entry) {
  const auto tops = top_level_pages(pages);
  const std::size_t k = first_not_before(pages, tops, entry_of, entry);
  if (k == tops.size()) return pages.size();
  if (compare_order_key_paths(entry_of(pages[tops[k]]), entry) == 0) return std::nullopt;
  return tops[k];
}

void place_sections(std::vector<model::SectionEntry>& sections, const model::PageList& pages,
                    const EntryOf& entry_of, const std::vector<SectionConfig>& section_configs) {
  if (sections.empty()) return;
  const auto tops = top_level_pages(pages);
  for (auto& section : sections) {
    const std::size_t k = first_not_before(pages, tops, entry_of, folder_entry_key(section_configs, section.id));
    section.before = k == tops.size() ? std::nullopt : std::optional<std::string>(pages[tops[k]].id);
  }
}

std::string home_page_of(const model::PageList& pages, const std::optional<std::string>& configured,
                         const std::filesystem::path& book_folder, const render::PageIdSet& page_ids) {
  if (configured) {
    std::string home = render::page_path_of_file(book_folder / *configured, book_folder);
    if (page_ids.contains(home)) return home;
  }
  auto home = std::find_if(pages.begin(), pages.end(), [](const model::PageEntry& p) { return is_home_page_name(p.id); });
  if (home != pages.end()) return home->id;
  return pages.empty() ? std::string() : pages.front().id;
}

}  // namespace zenip::book
