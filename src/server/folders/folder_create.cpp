// Folder steps that move nothing: making a folder, retitling it, starring it.
#include <fmt/format.h>

#include <algorithm>

#include "book/book_paths.hpp"
#include "book/new_page.hpp"
#include "book/page_names.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "server/documents/book_places.hpp"
#include "server/documents/file_changes.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/folders/folders.hpp"
#include "server/pages/page_order.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"
#include "settings/edit.hpp"

namespace zenip::server::folders {
namespace {

namespace stdfs = std::filesystem;

// The trimmed title is what callers store and compare, so blanks around it never reach zenip.toml,
// and a title of blanks alone is refused.
std::string needed_title(std::string_view title) {
  std::string trimmed(text::trim(title));
  if (trimmed.empty()) throw Error("a folder needs a title");
  return trimmed;
}

// The highest `order` among the pages and folders directly in the parent, plus one;
// none when none of them has one.
std::optional<std::int64_t> next_sibling_order(const book::Book& book, const std::optional<std::string>& parent,
                                               std::string_view book_file) {
  // Siblings without an order are passed over: orders 3 and 7 beside a page with none give 8.
  std::optional<std::int64_t> highest;
  auto see = [&](std::optional<std::int64_t> order) {
    if (order && (!highest || *order > *highest)) highest = order;
  };
  for (const auto& page : book.outline.pages) {
    // A page below another page has `parent` set and does not count. At the top of the book both
    // `section` and the wanted parent are none, which compare equal.
    if (!page.parent && page.section == parent) see(book::front_matter_order(page.path));
  }
  for (const auto& section : book.outline.sections) {
    if (section.parent == parent) see(book::section_order_in_book_file(book_file, section.id));
  }
  if (!highest) return std::nullopt;
  return *highest + 1;
}

// Fills only the key and the title; the other fields keep their defaults. Callers that did change
// something add the undo token to it.
model::FolderResult unchanged(std::string key, std::string title) {
  model::FolderResult result;
  result.folder = std::move(key);
  result.title = std::move(title);
  return result;
}

void commit_folder_create(ServerState& state, const model::Document& document, const std::string& key,
                          const stdfs::path& directory, const std::string& title) {
  // The store itself is not changed; the commit only carries the event.
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.push(document.session_id, document.id, model::FolderCreated{key, directory, title});
  });
}

// Makes the directory with its `.gitkeep`; a failure takes away what it made.
void make_folder_directory(const stdfs::path& directory) {
  std::error_code error;
  // The topmost directory that does not exist yet has to be found before anything is made, since
  // afterwards they all exist. With only `/book` there, making `/book/a/b` gives `/book/a`, and
  // the cleanup below removes from there, leaving `/book` alone.
  stdfs::path first_new = directory;
  while (first_new.has_parent_path() && !exists_at(first_new.parent_path())) first_new = first_new.parent_path();
  fs::create_directories(directory, error);
  if (error) throw Error(fmt::format("cannot make {}: {}", directory.string(), error.message()));
  try {
    fs::write_file_atomic(directory / ".gitkeep", "");
  } catch (const Error& failure) {
    // The outcome of the cleanup is not looked at, so the caller hears of the failed write that
    // caused it.
    fs::remove_all(first_new, error);
    throw Error(fmt::format("cannot write {}", (directory / ".gitkeep").string()), failure);
  }
}

}  // namespace

// Title, parent, place and new toml text are all worked out before the disk is touched. Then come
// the directory, zenip.toml, the event and the undo step, in that order, so a failed write
// announces nothing and leaves no undo behind.
model::FolderResult handle_folder_create(ServerState& state, const model::FolderCreateParams& params) {
  const std::string title = needed_title(params.title);
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  std::optional<std::string> parent;
  // An empty parent or one of slashes alone means the top of the book. Any other must be a folder
  // of the book, and its own id is used from here on.
  if (params.parent && !trim_folder_slashes(*params.parent).empty()) parent = find_book_folder(*book, *params.parent).id;
  const auto directory = free_folder_path(root, parent ? root / *parent : root, book::slugify_title(title));
  real_place_in_book(root, directory);
  const auto key = folder_key_of(directory, root);
  const auto toml = read_book_toml(root);
  std::string text = toml.text.value_or("");
  // The title needs an entry only when the directory's name does not already give it. The final
  // name is compared, including a `-2` added because the plain name was taken.
  if (title != title_from_name(directory.filename().string()))
    text = pages::write_book_sections(text, key, "title", settings::toml_quote(title));
  if (auto order = next_sibling_order(*book, parent, toml.text.value_or("")))
    text = pages::write_book_sections(text, key, "order", std::to_string(*order));
  // The directory first: a folder that cannot be made leaves zenip.toml as it was.
  make_folder_directory(directory);
  // When neither a title nor an order was added, zenip.toml is not written, so a book without that
  // file does not gain one here.
  if (text != toml.text.value_or("")) {
    try {
      write_atomically(toml.path, text);
    } catch (...) {
      // The directory was made just above under a free name, so removing it takes nothing that was
      // there before. The first failure is passed on, whatever the removal does.
      std::error_code error;
      fs::remove_all(directory, error);
      throw;
    }
  }
  commit_folder_create(state, document, key, directory, title);
  model::FolderResult result = unchanged(key, title);
  // The record holds the path, the text after and the text before, in that order. The text before
  // stays none when there was no file, which revert_file_change reads as a file to remove.
  pages::FileRecord book_file{toml.path, text, toml.text};
  result.undo =
      pages::keep_move_undo(state, document.id, pages::FolderCreatedStep{document.id, directory, std::move(book_file)});
  return result;
}

model::FolderResult handle_folder_title(ServerState& state, const model::FolderTitleParams& params) {
  const std::string title = needed_title(params.title);
  auto [document, book] = document_with_book(state, params.document);
  const auto folder = find_book_folder(*book, params.folder);
  // The same title again writes nothing and gives no undo token.
  if (folder.title == title) return unchanged(folder.id, title);
  const auto toml = read_book_toml(book->outline.root);
  const std::string text =
      pages::write_book_sections(toml.text.value_or(""), folder.id, "title", settings::toml_quote(title));
  write_atomically(toml.path, text);
  model::FolderResult result = unchanged(folder.id, title);
  pages::FileRecord book_file{toml.path, text, toml.text};
  result.undo = pages::keep_move_undo(state, document.id, pages::FolderRetitledStep{std::move(book_file)});
  return result;
}

model::FolderResult handle_folder_favorite(ServerState& state, const model::FolderFavoriteParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto folder = find_book_folder(*book, params.folder);
  // The slash at the end marks the entry as a folder and lets move_folder_favorites find it with
  // the same prefix as the pages below.
  const std::string entry = folder.id + "/";
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto found = std::find_if(store.documents.begin(), store.documents.end(),
                              [&](const model::Document& d) { return d.id == document.id; });
    // The document is searched for again in the store being committed; the one read above does not
    // prove it is still there.
    if (found == store.documents.end()) throw unknown_document_error(document.id);
    auto& favorites = found->favorites;
    const bool present = std::find(favorites.begin(), favorites.end(), entry) != favorites.end();
    // Asking for the state that already holds pushes no change, so repeating a request adds no
    // second entry.
    if (params.favorite == present) return;
    if (params.favorite) {
      favorites.push_back(entry);
    } else {
      std::erase(favorites, entry);
    }
    changes.push(found->session_id, found->id, model::DocumentChanged{*found});
  });
  return unchanged(folder.id, folder.title);
}

}  // namespace zenip::server::folders
