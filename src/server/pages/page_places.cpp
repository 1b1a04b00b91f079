#include "server/pages/page_places.hpp"

#include <set>

namespace zenip::server::pages {

const model::SectionEntry* find_folder(const book::Book& book, std::string_view id) {
  for (const auto& section : book.outline.sections) {
    if (section.id == id) return &section;
  }
  return nullptr;
}

std::vector<OrderItem> folder_items(const book::Book& book, const Folder& folder) {
  std::vector<OrderItem> items;
  auto folders_before = [&](const std::optional<std::string>& page) {
    for (const auto& section : book.outline.sections) {
      if (section.parent != folder) continue;
      if (section.before == page) items.push_back(FolderItem{section.id});
    }
  };
  for (const auto& page : book.outline.pages) {
    if (page.parent || page.section != folder) continue;
    folders_before(page.id);
    items.push_back(PageItem{page.id, page.path});
  }
  std::set<std::string> placed;
  for (const auto& item : items) {
    if (const auto* f = std::get_if<FolderItem>(&item)) placed.insert(f->id);
  }
  for (const auto& section : book.outline.sections) {
    if (section.parent == folder && !placed.contains(section.id)) items.push_back(FolderItem{section.id});
  }
  return items;
}

}  // namespace zenip::server::pages
