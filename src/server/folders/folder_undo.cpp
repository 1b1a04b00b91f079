/*
 * Takes back one recorded step of the page list, chosen by the token in the request.
 * handle_folder_undo takes the step out of the store, loads the document and book where the step
 * needs them, and hands over to the function for that kind of step. Undoing a move runs the usual
 * move code with the places swapped, under the page tree lock, and page and folder renames are
 * announced after that lock is released. Steps that edited the book file keep a record of it,
 * which is put back by revert_file_change. For a moved page, restore_front_matter_place decides
 * whether the recorded text returns whole or only its place entries.
 */
#include "server/folders/folder_undo.hpp"

#include <fmt/format.h>

#include <mutex>

#include "core/fs_ops.hpp"
#include "markdown/front_matter.hpp"
#include "book/front_matter_edit.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/folders/folder_moves.hpp"
#include "server/state/saver.hpp"
#include "core/trash.hpp"
#include "book/book_file.hpp"
#include "server/pages/folder_steps.hpp"
#include "server/pages/page_moves.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::folders {
namespace {

namespace stdfs = std::filesystem;
using pages::PageFileMove;

// What an undo compares of a page: its `parent` and `order` entries, title and body.
struct PagePlace {
  // Kept in the order they stand in the page, so the same two entries in another order compare as
  // different.
  std::vector<std::pair<std::string, std::optional<model::PropertyValue>>> entries;
  std::optional<std::string> title;
  std::string body;
  bool operator==(const PagePlace&) const = default;
};

// A page without front matter gives an empty list, which later reads as having neither `parent`
// nor `order`.
std::vector<markdown::FrontMatterEntry> entries_of(const markdown::SplitPage& split) {
  if (!split.has_front_matter) return {};
  return markdown::parse_front_matter_entries(text::split_lines(split.block_text));
}

PagePlace page_text_place(std::string_view text) {
  const auto split = markdown::split_front_matter(text);
  PagePlace place{{}, split.front_matter.title, split.body};
  for (const auto& entry : entries_of(split)) {
    const auto key = markdown::front_matter_key_word(entry.key);
    if (key == "parent" || key == "order") place.entries.emplace_back(key, entry.value);
  }
  return place;
}

// A missing entry and an entry without a value both give none. A value that is not plain text,
// such as a list, gives an empty string, so it still counts as present.
std::optional<std::string> scalar_of(const markdown::FrontMatterEntry* entry) {
  if (entry == nullptr || !entry->value) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&*entry->value)) return *text;
  return std::string();
}

std::string page_folder_key_of(const stdfs::path& file, const stdfs::path& root) {
  return render::relative_slash_path(file.parent_path(), root);
}

// Each page that went back as `page_renamed` from its key before the undo.
void commit_page_moves_undo(ServerState& state, const model::Document& document, const book::Book& book,
                            const std::vector<PageFileMove>& moves) {
  // In these moves `from` is where the page stood just before the undo and `to` is where it went
  // back. The book must be the one loaded before the undo, since titles are found by the `from`
  // key.
  const auto& root = book.outline.root;
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    for (const auto& move : moves) {
      const auto previous = render::page_path_of_file(move.from, root);
      const auto* page = pages::find_page_by_key(book.outline.pages, previous);
      const std::string title = page ? page->title : std::string();
      const auto folder = page_folder_key_of(move.to, root);
      // An empty folder key means the page has no folder above it within the book, so the message
      // names the top instead.
      changes.push(document.session_id, document.id,
                   model::PageRenamed{render::page_path_of_file(move.to, root), move.to, title, title, previous,
                                      fmt::format("moved to {}", folder.empty() ? "the top of the book" : folder)});
    }
  });
}

// Needs at least one move, as it reads the first; both callers refuse an empty list beforehand.
// The first page's folder stands for the whole result, while `pages` counts the sub pages too.
model::FolderResult moved_back(const std::vector<PageFileMove>& moves, const stdfs::path& root) {
  model::FolderResult result;
  result.folder = page_folder_key_of(moves.front().to, root);
  result.pages = moves.size();
  return result;
}

model::FolderResult undo_pages_moved(ServerState& state, const model::Document& document, const book::Book& book,
                                     const pages::PagesMovedStep& step) {
  if (step.moves.empty()) throw Error("nothing moved");
  {
    // Held for the move and the text edit together, so that no other holder of the lock moves
    // pages between them. The block ends before the events are committed.
    std::lock_guard moving(page_tree_lock(state));
    pages::move_pages_with_links(state, document, book, step.moves, true);
    const auto& file = step.moves.front().to;
    // Read only after the move, because the file is at `to` by then and moving may have rewritten
    // links in it. Only the first page has a recorded text to restore; the others just move.
    const std::string text = pages::read_page_text(file);
    const std::string restored = restore_front_matter_place(text, step.text_before);
    if (restored != text) write_book_file_merged(state, file, text, restored);
  }
  commit_page_moves_undo(state, document, book, step.moves);
  return moved_back(step.moves, book.outline.root);
}

// Works like undo_pages_moved, but puts back one named property instead of the page's place,
// leaving the rest of the present text as it is.
model::FolderResult undo_page_filed(ServerState& state, const model::Document& document, const book::Book& book,
                                    const pages::PageFiledStep& step) {
  if (step.moves.empty()) throw Error("nothing moved");
  {
    std::lock_guard moving(page_tree_lock(state));
    pages::move_pages_with_links(state, document, book, step.moves, true);
    const auto& file = step.moves.front().to;
    const std::string text = pages::read_page_text(file);
    const std::string restored = book::set_front_matter_property(text, step.property, step.before);
    // When the property already has its former value, nothing is written and no page edit is
    // committed; the renames are still announced.
    if (restored != text) {
      write_book_file_merged(state, file, text, restored);
      commit_page_edit(state, render::page_path_of_file(file, book.outline.root), document.id, document.session_id,
                       file);
    }
  }
  commit_page_moves_undo(state, document, book, step.moves);
  return moved_back(step.moves, book.outline.root);
}

// Works for every kind of step: one with a `document_id` member returns it, another returns an
// empty string. The result is a reference, so the empty string is static and the step must outlive
// the use of the id.
const std::string& document_of(const pages::FolderStep& step) {
  static const std::string none;
  return std::visit(
      [](const auto& kind) -> const std::string& {
        if constexpr (requires { kind.document_id; }) {
          return kind.document_id;
        } else {
          return none;
        }
      },
      step);
}

model::FolderResult folder_only(const stdfs::path& directory, const stdfs::path& root) {
  model::FolderResult result;
  result.folder = folder_key_of(directory, root);
  return result;
}

// A folder made is taken away while it holds nothing but `.gitkeep` files.
model::FolderResult undo_created(const book::Book& book, const pages::FolderCreatedStep& step) {
  const auto key = folder_key_of(step.directory, book.outline.root);
  std::vector<stdfs::path> entries;
  std::error_code error;
  // All entries are checked before any is removed: a folder with `.gitkeep` and a.md fails here
  // with both files still there.
  for (const auto& entry : fs::folder_entries(step.directory, error)) {
    if (entry.path().filename() != ".gitkeep") throw Error(fmt::format("{} holds something now and stays", key));
    entries.push_back(entry.path());
  }
  for (const auto& entry : entries) {
    // A false result without an error is accepted, so an entry that is already gone does not stop
    // the undo.
    if (!fs::remove(entry, error) && error)
      throw Error(fmt::format("cannot remove {}: {}", entry.string(), error.message()));
  }
  if (!fs::remove(step.directory, error) && error)
    throw Error(fmt::format("cannot remove {}: {}", step.directory.string(), error.message()));
  // Comes last, so a directory that could not be removed keeps what the step wrote in the book
  // file.
  revert_file_change(step.book_file);
  return folder_only(step.directory, book.outline.root);
}

// Relocates from the new directory to the old one, so links, keys and favourites follow back just
// as they followed the first move.
model::FolderResult undo_moved(ServerState& state, const model::Document& document, const book::Book& book,
                               const pages::FolderMovedStep& step) {
  const auto& root = book.outline.root;
  Relocated relocated;
  {
    std::lock_guard moving(page_tree_lock(state));
    relocated = relocate_folder(state, document, book, step.new_directory, step.old_directory);
  }
  // Must come after relocate_folder, which has put the old key back into the book file; the entry
  // is looked up by that key. It is left out when the relocation already holds a failure, so that
  // failure is not overwritten.
  if (step.order && !relocated.failure) {
    try {
      const auto path = root / book::book_file_name;
      std::string text;
      try {
        text = read_book_toml(root).text.value_or("");
      } catch (const Error&) {
      }
      const auto restored = restore_section_order(text, folder_key_of(step.old_directory, root), *step.order);
      if (restored != text) write_atomically(path, restored);
    } catch (...) {
      // Kept and not thrown, because the directory is back in its old place and the events below
      // must still be sent.
      relocated.failure = std::current_exception();
    }
  }
  // The commit comes before the rethrow, so clients learn of the move even when a later step
  // failed. If relocate_folder itself throws, this line is not reached and nothing is announced.
  commit_folder_move(state, document, book, step.new_directory, step.old_directory, relocated.moves);
  if (relocated.failure) std::rethrow_exception(relocated.failure);
  auto result = folder_only(step.old_directory, root);
  result.pages = relocated.moves.size();
  result.links = relocated.links;
  result.threads = relocated.threads;
  return result;
}

// Passing no marker text makes the mover take the archive's marker away once the folder has left.
model::FolderResult undo_archived(ServerState& state, const model::Document& document, const book::Book& book,
                                  const pages::FolderArchivedStep& step) {
  MovedFolder moved;
  {
    std::lock_guard moving(page_tree_lock(state));
    moved = move_folder_with_pages(state, document, book, step.archived, step.directory, std::nullopt);
  }
  if (moved.failure) std::rethrow_exception(moved.failure);
  auto result = folder_only(step.directory, book.outline.root);
  result.pages = moved.moves.size();
  result.threads = moved.threads;
  return result;
}

// The directory returns first; if that fails, the exception leaves the book file as it is.
model::FolderResult undo_deleted(const book::Book& book, const pages::FolderDeletedStep& step) {
  fs::restore_from_trash(step.trashed, step.directory);
  revert_file_change(step.book_file);
  return folder_only(step.directory, book.outline.root);
}

}  // namespace

model::FolderResult handle_folder_undo(ServerState& state, const model::FolderUndoParams& params) {
  // The step is taken out before any work starts, so an undo that fails later cannot be tried
  // again with the same token.
  auto step = pages::folder_undos(state).take(params.token);
  if (!step) throw Error("that step can no longer be undone");
  // Handled before the document is loaded, since putting the title back needs only the recorded
  // book file. The answer is an empty result.
  if (const auto* retitled = std::get_if<pages::FolderRetitledStep>(&*step)) {
    revert_file_change(retitled->book_file);
    return {};
  }
  auto [document, book] = document_with_book(state, document_of(*step));
  if (const auto* moved = std::get_if<pages::PagesMovedStep>(&*step)) {
    return undo_pages_moved(state, document, *book, *moved);
  }
  if (const auto* filed = std::get_if<pages::PageFiledStep>(&*step)) return undo_page_filed(state, document, *book, *filed);
  if (const auto* created = std::get_if<pages::FolderCreatedStep>(&*step)) return undo_created(*book, *created);
  if (const auto* moved = std::get_if<pages::FolderMovedStep>(&*step)) return undo_moved(state, document, *book, *moved);
  if (const auto* archived = std::get_if<pages::FolderArchivedStep>(&*step)) {
    return undo_archived(state, document, *book, *archived);
  }
  // The one kind left after the checks above. A new kind of step without its own branch would make
  // std::get throw here.
  return undo_deleted(*book, std::get<pages::FolderDeletedStep>(*step));
}

// With an equal place the recorded text comes back whole, undoing for instance link changes
// outside the compared parts. Otherwise the present text is kept and edited twice, the second edit
// working on the result of the first. Example: recorded `parent: Guide` without an order, present
// `parent: Notes` and `order: 5`; the parent becomes Guide again and the order entry is taken out.
std::string restore_front_matter_place(std::string_view present, std::string_view recorded) {
  if (page_text_place(present) == page_text_place(recorded)) return std::string(recorded);
  const auto split = markdown::split_front_matter(recorded);
  const auto entries = entries_of(split);
  std::optional<model::PropertyValue> parent;
  // Stays none when the recorded page had no parent, and setting a property to none removes it.
  if (auto value = scalar_of(book::find_front_matter_entry(entries, "parent"))) parent = *value;
  std::string text = book::set_front_matter_property(present, "parent", parent);
  const auto order = scalar_of(book::find_front_matter_entry(entries, "order"));
  if (!order) return book::set_front_matter_property(text, "order", std::nullopt);
  // The order is written back as a number and not as text, so a recorded value of 3 with spaces
  // around it returns as plain 3.
  return book::set_front_matter_order_number(text, markdown::parse_order_number(text::trim(*order)).value_or(0));
}

}  // namespace zenip::server::folders
