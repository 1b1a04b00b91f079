// Creating pages with "+" and taking a just-made page back.
#include <fmt/format.h>

#include <algorithm>

#include "book/new_page.hpp"
#include "book/page_shapes.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "render/page_paths.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/pages/page_files.hpp"
#include "server/documents/book_places.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

// The title is reported on create without reading the new file back, and the undo compares against
// it, so both rely on the book giving a bare new page exactly this title.
constexpr std::string_view untitled = "Untitled";

// Takes the greatest order among the direct sub pages of `parent` and adds one: orders 2, none and
// 5 give 6. When no sub page has an order the answer is empty, not 1.
std::optional<std::int64_t> next_sub_page_order(const book::Book& book, std::string_view parent) {
  std::optional<std::int64_t> greatest;
  const auto& pages = book.outline.pages;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!pages[i].parent || *pages[i].parent != parent) continue;
    // Testing for an empty `greatest` first lets a negative order count: a lone sub page at -3
    // leads to -2.
    if (auto order = book::page_file_order(book, i); order && (!greatest || *order > *greatest)) greatest = order;
  }
  if (!greatest) return std::nullopt;
  return *greatest + 1;
}

// Inner slashes stay, so "/a/b/" becomes "a/b". The leading ones must go, because joining an
// absolute path to the root would replace the root.
std::string trim_slashes(std::string_view folder) {
  while (folder.starts_with('/')) folder.remove_prefix(1);
  while (folder.ends_with('/')) folder.remove_suffix(1);
  return std::string(folder);
}

}  // namespace

// Only plans the page and writes nothing. A parent wins over a folder, and with neither the page
// goes to the root. The stem is passed on as given, without asking whether the name is free.
NewPage prepare_new_page(const book::Book& book, const std::optional<std::string>& parent,
                         const std::optional<std::string>& folder, std::string_view stem) {
  const auto& root = book.outline.root;
  if (parent) {
    const book::Page* page = book::page_by_key(book, *parent);
    if (page == nullptr) no_page(*parent);
    const auto dir = page->path.has_parent_path() ? page->path.parent_path() : root;
    const std::string name = text::from_utf8_lossy(page->path.filename().string());
    return {dir, std::string(stem), book::new_page_source(name, next_sub_page_order(book, page->id))};
  }
  if (folder) {
    const std::string id = trim_slashes(*folder);
    const auto& sections = book.outline.sections;
    // Ids are compared whole, so "a/b" needs a section with just that id; a folder that merely
    // exists on disk is not enough.
    if (std::none_of(sections.begin(), sections.end(), [&](const auto& s) { return s.id == id; }))
      throw Error(fmt::format("the book has no folder `{}`", id));
    return {root / id, std::string(stem), book::new_page_source(std::nullopt, book::next_order_in_folder(book, id))};
  }
  return {root, std::string(stem), book::new_page_source(std::nullopt, book::next_order_in_folder(book, std::nullopt))};
}

model::PageResult handle_page_create(ServerState& state, const model::PageCreateParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  std::optional<std::string> folder = params.folder;
  // An empty folder means the root. Left set, it would be looked up as a section with an empty id.
  if (folder && folder->empty()) folder.reset();
  const NewPage made = prepare_new_page(*book, params.parent, folder, "untitled");
  // The result is not used. The call comes before the create so that a failure here leaves no new
  // file behind.
  real_place_in_book(book->outline.root, made.folder);
  // The exclusive create takes the name, so two creations at once get two files.
  const auto path = book::create_page_file(made.folder, made.stem, made.text);
  record_own_file_change(state.features().own_writes, path, std::nullopt);
  book::remove_gitkeep_files(book->outline.root, path);
  model::PageResult result;
  result.page = render::page_path_of_file(path, book->outline.root);
  result.title = std::string(untitled);
  return result;
}

// The book is read afresh, so a page renamed since its creation is refused by its title. A page
// that kept the title can still be refused below, when `trash_bare_page` gives nothing back.
model::PageResult handle_page_create_undo(ServerState& state, const model::PageTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const book::Page* page = book::page_by_key(*book, params.page);
  if (page == nullptr) no_page(params.page);
  if (page->title != untitled) throw Error("the page has a title of its own now");
  auto trashed = trash_bare_page(state, document, *book, *page);
  if (!trashed) throw Error("the page holds more than it was made with");
  return *trashed;
}

}  // namespace zenip::server::pages
