#include "server/pages/page_places.hpp"

namespace zenip::server::pages {

const model::SectionEntry* find_folder(const book::Book& book, std::string_view id) {
  for (const auto& section : book.outline.sections) {
    if (section.id == id) return &section;
  }
  return nullptr;
}

// The items as the page list shows them: the walk goes over every page of the book, and
// the next sub folder goes in where the walk reaches the page its `before` names (a
// page of any folder: a folder before its own first page names that page). From the
// first sub folder whose page is never reached on, the rest follow the walk.
std::vector<OrderItem> folder_items(const book::Book& book, const Folder& folder) {
  std::vector<const model::SectionEntry*> subs;
  for (const auto& section : book.outline.sections) {
    if (section.parent == folder) subs.push_back(&section);
  }
  std::vector<OrderItem> items;
  std::size_t next = 0;
  for (const auto& page : book.outline.pages) {
    while (next < subs.size() && subs[next]->before == page.id) items.push_back(FolderItem{subs[next++]->id});
    if (!page.parent && page.section == folder) items.push_back(PageItem{page.id, page.path});
  }
  for (; next < subs.size(); ++next) items.push_back(FolderItem{subs[next]->id});
  return items;
}

}  // namespace zenip::server::pages
