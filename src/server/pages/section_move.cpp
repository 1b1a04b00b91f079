// `section.move`: a folder takes a new place among the items of the folder that holds
// it (or of the top of the book). No file moves; only order numbers are written, the
// folders' in zenip.toml, the pages' in their front matter.
#include <fmt/format.h>

#include "core/error.hpp"
#include "server/documents/file_changes.hpp"
#include "server/pages/page_order.hpp"
#include "server/pages/page_places.hpp"
#include "server/pages/pages.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
model::PageResult handle_section_move(ServerState& state, const model::SectionMoveParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto* section = find_folder(*book, params.section);
  if (section == nullptr) throw Error(fmt::format("the book has no folder {}", params.section));
  auto items = folder_items(*book, section->parent);
  std::erase(items, OrderItem(FolderItem{section->id}));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(insert_position(items, params.before, params.before_section)),
               FolderItem{section->id});
  write_page_order(state, book->outline.root, items, ParentChange{});
  model::PageResult result;
  result.page = section->id;
  result.title = section->title;
  return result;
}

}  // namespace zenip::server::pages
