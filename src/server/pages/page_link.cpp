// Linking markdown files from outside the book as pages, taking them out again, and
// showing a linked page's file in the file manager. The outside file itself is never
// written: a linked page is a page file of the book whose front matter names it.
#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "book/book_paths.hpp"
#include "book/front_matter_edit.hpp"
#include "book/link_move.hpp"
#include "book/linked_pages.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/desktop_files.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/pages_migration.hpp"
#include "server/features.hpp"
#include "server/pages/page_files.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

// The path the caller named, absolute: its canonical form when it exists, else cleaned
// by its text. A relative path would be taken from the server's own folder, which is
// not the caller's, so it is refused; the command line makes paths absolute first.
stdfs::path resolve_named_path(const stdfs::path& path) {
  if (!path.is_absolute()) {
    throw Error(fmt::format("{} is relative. The server needs an absolute path; the zenip CLI resolves relative "
                            "paths against the directory it runs in",
                            path.string()));
  }
  std::error_code error;
  // A path that does not resolve is no error here. Linking refuses a missing file later on, while
  // unlinking must still be able to name a page whose outside file is gone.
  if (auto canonical = fs::canonical(path, error); !error) return canonical;
  return book::normalize_lexically(path);
}

// Compares step by step, not as text, so "/a/book2/x.md" does not lie inside "/a/book". The folder
// counts as inside itself. Only the folder is normalized here, so `file` must come in normalized.
bool lies_inside(const stdfs::path& file, const stdfs::path& folder) {
  const auto root = book::normalize_lexically(folder);
  auto at = file.begin();
  for (const auto& part : root) {
    // A path that ends in a slash has an empty last part, which would match no step of the file
    // and make everything seem outside.
    if (part.empty()) continue;
    if (at == file.end() || *at != part) return false;
    ++at;
  }
  return true;
}

// The first page in book order whose outside file is `file`.
const book::Page* page_showing(const book::Book& book, const stdfs::path& file) {
  for (const auto& page : book.outline.pages) {
    if (page.file && book::same_path(*page.file, file)) return &page;
  }
  return nullptr;
}

// A page path without a folder part stands for a file directly below the root.
stdfs::path folder_of(const book::Page& page, const stdfs::path& root) {
  return page.path.has_parent_path() ? page.path.parent_path() : root;
}

// The checks every link makes of the file before anything is written.
stdfs::path linkable_file(const book::Book& book, const stdfs::path& named) {
  // The checks below see the resolved path, so a link is judged by the file it leads to: one named
  // "a.md" that leads to "a.txt" is refused as no markdown file.
  const stdfs::path resolved = resolve_named_path(named);
  std::error_code error;
  const auto status = fs::status(resolved, error);
  if (error || !fs::exists(status) || fs::is_directory(status)) {
    throw Error(fmt::format("{} is no file", resolved.string()));
  }
  if (!book::is_markdown_path(resolved)) {
    throw Error(fmt::format("{} is no markdown file, only .md files become pages", resolved.string()));
  }
  const stdfs::path file = book::normalize_lexically(resolved);
  if (lies_inside(file, book.outline.root)) {
    throw Error(fmt::format("{} lies in the book already, it is a page of it", file.string()));
  }
  return file;
}

// Points an existing linked page at another file; no event.
model::PageLinkResult repoint_linked_page(ServerState& state, const book::Book& book, std::string_view key,
                                          const stdfs::path& file, const book::Page* holder) {
  // All refusals come before the page file is read or written. The page itself may be the holder,
  // so pointing it again at the file it shows is accepted.
  const book::Page* page = find_page_by_key(book.outline.pages, key);
  if (page == nullptr) no_page(key);
  if (!page->linked) throw Error(fmt::format("`{}` shows no file, it is a page of the book", key));
  if (holder != nullptr && holder->id != key) {
    throw Error(fmt::format("`{}` shows {} already", holder->id, file.string()));
  }
  // The path is relative to the page's own folder, not to the root: from /home/book/sub to
  // /home/notes/a.md it is ../../notes/a.md.
  const std::string relative = book::relative_path_between(folder_of(*page, book.outline.root), file);
  const std::string before = read_page_text(page->path);
  const std::string text = book::set_front_matter_property(before, "file", relative);
  // When the front matter already names the file this way, nothing is written. Otherwise the text
  // that was read goes along with the new one, as the state the edit started from.
  if (text != before) write_book_file_merged(state, page->path, before, text);
  return {std::string(key), relative, file, false, std::nullopt};
}

// The front matter of a new linked page: `file` first, then its title and parent.
std::string new_linked_page_text(const std::string& relative, const model::PageLinkParams& params,
                                 const book::Page* parent) {
  // Each call builds on the text of the one before, starting from an empty page, so the properties
  // are added in the order of the calls.
  std::string text = book::set_front_matter_property("", "file", relative);
  if (params.title) {
    const std::string title(text::trim(*params.title));
    // A title of nothing but white space is treated like no title, and the property is left out.
    if (!title.empty()) text = book::set_front_matter_property(text, "title", title);
  }
  if (parent != nullptr) {
    // The parent is named by its file name alone, without a folder; `make_linked_page` puts the
    // new page in the parent's folder.
    text = book::set_front_matter_property(text, "parent", text::from_utf8_lossy(parent->path.filename().native()));
  }
  return text;
}

// Settles the parent first, because it decides the folder, and the folder decides the relative
// path written into the page. An unknown parent therefore fails before a file exists.
model::PageLinkResult make_linked_page(ServerState& state, const model::Document& document, const book::Book& book,
                                       const model::PageLinkParams& params, const stdfs::path& file) {
  const auto& root = book.outline.root;
  const book::Page* parent = nullptr;
  if (params.parent) {
    parent = find_page_by_key(book.outline.pages, *params.parent);
    if (parent == nullptr) no_page(*params.parent);
  }
  const stdfs::path folder = parent != nullptr ? folder_of(*parent, root) : root;
  const std::string relative = book::relative_path_between(folder, file);
  // Created exclusively: a name taken meanwhile moves on to the next free one.
  const stdfs::path path = book::create_page_file(folder, linked_page_stem(file),
                                                  new_linked_page_text(relative, params, parent));
  // Uses the path the create gave back, since the name may have moved on from the stem that was
  // asked for.
  record_own_file_change(state.features().own_writes, path, std::nullopt);
  const std::string key = render::page_path_of_file(path, root);
  std::string title;
  // The book is read again because the one passed in was read before the file existed. If the new
  // page is not found there, the event still goes out, with an empty title.
  if (auto fresh = document_with_book(state, document.id).second) {
    if (const book::Page* made = find_page_by_key(fresh->outline.pages, key)) title = made->title;
  }
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(document.session_id, document.id, model::PageCreated{key, path, title});
  });
  return {key, relative, file, false, std::nullopt};
}

}  // namespace

// The file is checked first, whichever way the request goes. A named page is then repointed;
// otherwise a page that already shows the file is answered as it is, and only a file no page shows
// gets a new one. The requested title and parent count only in that last case.
model::PageLinkResult handle_page_link(ServerState& state, const model::PageLinkParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const stdfs::path file = linkable_file(*book, params.path);
  const book::Page* holder = page_showing(*book, file);
  if (params.page) return repoint_linked_page(state, *book, *params.page, file, holder);
  // The `true` tells the caller that the file was linked before and nothing was made; the other
  // two ways answer `false`.
  if (holder != nullptr) return {holder->id, holder->linked.value_or(""), file, true, std::nullopt};
  return make_linked_page(state, document, *book, params, file);
}

// Finds the page by path or by key, the path winning when both are given, and then archives it
// like any other page. An error from the archiving is passed on to the caller.
model::PageLinkResult handle_page_unlink(ServerState& state, const model::PageUnlinkParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const book::Page* page = nullptr;
  if (params.path) {
    const stdfs::path path = book::normalize_lexically(resolve_named_path(*params.path));
    for (const auto& candidate : book->outline.pages) {
      // The path may name either the outside file or the page file in the book that stands for it.
      // The first match in book order is taken.
      if ((candidate.file && book::same_path(*candidate.file, path)) || book::same_path(candidate.path, path)) {
        page = &candidate;
        break;
      }
    }
    if (page == nullptr) throw Error(fmt::format("no page of {} shows {}", params.document, path.string()));
  } else if (params.page) {
    page = find_page_by_key(book->outline.pages, *params.page);
    if (page == nullptr) throw Error(fmt::format("{} has no page `{}`", params.document, *params.page));
  } else {
    throw Error("name the page or its file");
  }
  // Both values are needed: the result reports the link as the page spells it and the file it
  // leads to, and the next line reads both without another check.
  if (!page->linked || !page->file) throw Error(fmt::format("`{}` shows no file, it is a page of the book", page->id));
  // Filled in before the archiving, from the book as it was read; only the archived page's key is
  // added afterwards.
  model::PageLinkResult result{page->id, *page->linked, *page->file, false, std::nullopt};
  result.archived = handle_page_archive(state, {params.document, page->id}).page;
  return result;
}

// Looks among the book's current pages only, so a page found just in the archive is answered as
// unknown.
std::filesystem::path handle_page_reveal(ServerState& state, const model::PageTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const book::Page* page = find_page_by_key(book->outline.pages, params.page);
  if (page == nullptr) no_page(params.page);
  if (!page->file) throw Error(fmt::format("`{}` shows no file from outside the book", page->id));
  const stdfs::path file = *page->file;
  std::error_code error;
  // Checked just before showing, because the outside file may have been moved or deleted since it
  // was linked; a folder now at that path counts as missing too.
  const auto status = fs::status(file, error);
  if (error || !fs::exists(status) || fs::is_directory(status)) {
    throw Error(fmt::format("{} is missing", file.string()));
  }
  reveal_on_desktop(file);
  return file;
}

}  // namespace zenip::server::pages
