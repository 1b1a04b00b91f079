#include "book/outline_places.hpp"

#include <algorithm>

#include "book/book_walk.hpp"
#include "book/page_shapes.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

namespace {

// The index of the first top-level page of tree-ordered `pages` that does not sort
// before `entry`, pages.size() when none: the top-level pages stand in sorted order.
// With shapes, a binary search over all pages whose probes step back to the top-level
// page they stand under, so only the records of the pages compared are read.
std::size_t first_top_not_before(const model::PageList& pages, const std::vector<PageShape>& shapes,
                                 const EntryOf& entry_of, const SortableEntry& entry) {
  auto before = [&](std::size_t i) { return compare_order_key_paths(entry_of(pages[i]), entry) < 0; };
  if (shapes.size() != pages.size()) {
    const auto tops = top_level_indexes(pages, shapes);
    auto at = std::partition_point(tops.begin(), tops.end(), before);
    return at == tops.end() ? pages.size() : *at;
  }
  // Whether the top-level page at or before `i` sorts before `entry` (so when there is
  // none): true up to the answer, false from it, and the answer is a top-level page.
  auto under_before = [&](std::size_t i) {
    while (shapes[i].parent != 0) {
      if (i == 0) return true;
      --i;
    }
    return before(i);
  };
  std::size_t low = 0;
  std::size_t high = pages.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (under_before(middle)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

}  // namespace

std::optional<std::size_t> top_level_place(const model::PageList& pages, const std::vector<PageShape>& shapes,
                                           const EntryOf& entry_of, const SortableEntry& entry) {
  const std::size_t at = first_top_not_before(pages, shapes, entry_of, entry);
  if (at == pages.size()) return at;
  if (compare_order_key_paths(entry_of(pages[at]), entry) == 0) return std::nullopt;
  return at;
}

void place_sections(std::vector<model::SectionEntry>& sections, const model::PageList& pages,
                    const std::vector<PageShape>& shapes, const EntryOf& entry_of,
                    const std::vector<SectionConfig>& section_configs) {
  if (sections.empty()) return;
  for (auto& section : sections) {
    const std::size_t at = first_top_not_before(pages, shapes, entry_of, folder_entry_key(section_configs, section.id));
    section.before = at == pages.size() ? std::nullopt : std::optional<std::string>(pages[at].id);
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
