// A page's names: its title (`page.title`, "Rename" in the page list) and its file's
// name (`page.rename_file`, "Rename file…"). A new title stays inside the file, except
// for a page that still has the name page creation gave it: naming it names its file
// too, and the page counts as made only now (`page_created`). A new file name moves
// the file with every link and thread following, announced as `page_renamed` with the
// key before.
#include <fmt/format.h>

#include "book/front_matter_edit.hpp"
#include "book/page_names.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/page_moves.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

// A linked page keeps its heading in the outside file: only its own `title` changes.
std::string retitled_text(const book::Page& page, std::string_view text, std::string_view title) {
  if (page.linked) return book::set_front_matter_property(text, "title", model::PropertyValue(std::string(title)));
  return book::set_page_title_in_source(text, title);
}

stdfs::path folder_of_file(const stdfs::path& file, const stdfs::path& root) {
  return file.has_parent_path() ? file.parent_path() : root;
}

// Retitled in place: `page_renamed` from the old title, when it changed at all.
model::PageResult commit_retitle(ServerState& state, const model::Document& document, const book::Page& page,
                                 const std::string& title) {
  if (page.title != title) {
    commit_state_events(state, [&](Store&, ChangeList& changes) {
      changes.push(document.session_id, document.id,
                   model::PageRenamed{page.id, page.path, page.title, title, std::nullopt, std::nullopt});
    });
  }
  model::PageResult result;
  result.page = page.id;
  result.title = title;
  return result;
}

// An untitled page named at last: its file takes the title's name. The event is
// `page_created`; the favourites and reading place that named the old key follow in
// the same commit, as the threads follow in the move.
model::PageResult name_untitled_page(ServerState& state, const model::Document& document, const book::Book& book,
                                     const book::Page& page, const std::string& title) {
  const auto& root = book.outline.root;
  const auto to = book::free_page_file_name(folder_of_file(page.path, root), book::slugify_title(title), page.path);
  model::PageResult result;
  result.title = title;
  if (to != page.path) {
    const auto counts = move_pages_with_links(state, document, book, {{page.path, to}}, true);
    result.links = counts.links;
    result.threads = counts.threads;
  }
  result.page = render::page_path_of_file(to, root);
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    if (result.page != page.id) apply_page_rename(store.documents, document.id, page.id, result.page);
    changes.push(document.session_id, document.id, model::PageCreated{result.page, to, title});
  });
  return result;
}

// The stem of a new file name: trimmed, every ".md" at its end taken off, trimmed
// again. Fails "`<name>` is no file name" for what would be no file of the folder.
std::string file_stem_of(std::string_view name) {
  std::string_view stem = text::trim(name);
  while (stem.ends_with(".md")) stem.remove_suffix(3);
  stem = text::trim(stem);
  if (stem.empty() || stem.find('/') != std::string_view::npos || stem.starts_with('.') ||
      !fs::can_hold_name(std::string(stem) + ".md"))
    throw Error(fmt::format("`{}` is no file name", name));
  return std::string(stem);
}

void commit_page_rename_file(ServerState& state, const model::Document& document, const std::string& previous,
                             const std::string& key, const stdfs::path& path, const std::string& title) {
  // The commit step carries the favourites and the reading place over to the new key.
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(document.session_id, document.id, model::PageRenamed{key, path, title, title, previous, std::nullopt});
  });
}

}  // namespace

model::PageResult handle_page_title(ServerState& state, const model::PageTitleParams& params) {
  const std::string title(text::trim(params.title));
  if (title.empty()) throw Error("a page needs a title");
  auto [document, book] = document_with_book(state, params.document);
  const auto* page = find_page_by_key(book->outline.pages, params.page);
  if (page == nullptr) no_page(params.page);
  const std::string text = read_page_text(page->path);
  const std::string retitled = retitled_text(*page, text, title);
  if (retitled != text) write_book_file_merged(state, page->path, text, retitled);
  if (book::is_untitled_file_name(page->path) && title != "Untitled")
    return name_untitled_page(state, document, *book, *page, title);
  return commit_retitle(state, document, *page, title);
}

model::PageResult handle_page_rename_file(ServerState& state, const model::PageFileParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto* page = find_page_by_key(book->outline.pages, params.page);
  if (page == nullptr) no_page(params.page);
  const auto& root = book->outline.root;
  const auto to = folder_of_file(page->path, root) / (file_stem_of(params.name) + ".md");
  model::PageResult result;
  result.page = page->id;
  result.title = page->title;
  if (to == page->path) return result;
  std::error_code error;
  if (fs::exists(to, error)) throw Error(fmt::format("{} exists already", to.string()));
  const auto counts = move_pages_with_links(state, document, *book, {{page->path, to}}, true);
  result.page = render::page_path_of_file(to, root);
  result.links = counts.links;
  result.threads = counts.threads;
  commit_page_rename_file(state, document, page->id, result.page, to, page->title);
  return result;
}

}  // namespace zenip::server::pages
