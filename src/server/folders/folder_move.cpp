// Folder steps that move a folder's directory inside the book: `folder.move` (into
// another folder, or only a new place among its siblings) and `folder.rename_dir`; and
// `folder.facts`, what such a step (or an archive, restore, delete) would touch.
#include <fmt/format.h>

#include <functional>
#include <mutex>
#include <set>

#include "book/book_file_edit.hpp"
#include "book/book_walk.hpp"
#include "book/link_move.hpp"
#include "book/new_page.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"
#include "model/pages/page_params.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/folders/folder_moves.hpp"
#include "server/folders/folder_undo.hpp"
#include "server/folders/folders.hpp"
#include "server/pages/page_order.hpp"
#include "server/pages/page_places.hpp"
#include "server/pages/pages.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::folders {
namespace {

namespace stdfs = std::filesystem;

// The property that fills the folder with pages, when one does.
std::optional<std::string> filling_property_of_folder(const book::Book& book, std::string_view key) {
  // Both paths are normalised as text, so `./notes` and `notes` are the same folder; the disk is
  // not asked. The first property with a value leading here is the one returned.
  const auto dir = (book.dir / std::string(key)).lexically_normal();
  for (const auto& [name, table] : book.file_into) {
    for (const auto& [value, into] : table) {
      if ((book.dir / into).lexically_normal() == dir) return name;
    }
  }
  return std::nullopt;
}

// The fallback is returned when the outline has no such folder; target_label passes the key
// itself, so a message always has something to show.
std::string title_of_folder(const book::Book& book, std::string_view key, std::string fallback) {
  for (const auto& section : book.outline.sections) {
    if (section.id == key) return section.title;
  }
  return fallback;
}

// The folder's place among its new siblings: before the page `before`, else before the
// folder `before_section`, else (or when that is no sibling) last. The siblings are
// those of the book from before the move: nothing else in the target moved, and the
// book need not be loaded again for them.
void place_among_siblings(ServerState& state, const book::Book& book, const std::optional<std::string>& into,
                          const std::string& key, const model::FolderMoveParams& params) {
  auto items = pages::folder_items(book, into);
  // The folder is taken out first if it is listed, so that the insert below leaves it in the list
  // exactly once.
  std::erase(items, pages::OrderItem(pages::FolderItem{key}));
  std::size_t at = items.size();
  for (std::size_t n = 0; n < items.size(); ++n) {
    const auto* page = std::get_if<pages::PageItem>(&items[n]);
    const auto* folder = std::get_if<pages::FolderItem>(&items[n]);
    // When `before` is set, `before_section` is not looked at, even if no page matches. With
    // siblings `a`, folder `b`, `c` and `before_section` set to `b`, the place is 1 and the new
    // order is `a`, the moved folder, `b`, `c`.
    if (params.before ? (page && page->key == *params.before)
                      : (params.before_section && folder && folder->id == *params.before_section)) {
      at = n;
      break;
    }
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), pages::FolderItem{key});
  pages::write_page_order(state, book.outline.root, items, pages::ParentChange{});
}

// No directory moves, so links and threads stay at their defaults and no undo token is set here.
// The page count is the one the book already had.
model::FolderResult reorder_in_place(ServerState& state, const model::Document& document,
                                     const model::SectionEntry& folder, const model::FolderMoveParams& params) {
  model::SectionMoveParams section{document.id, folder.id, params.before, params.before_section};
  const auto moved = pages::handle_section_move(state, section);
  model::FolderResult result;
  result.folder = moved.page;
  result.title = moved.title;
  result.pages = folder.pages;
  return result;
}

std::string target_label(const std::optional<std::string>& into, const book::Book& book) {
  if (!into) return "The top of the book";
  return title_of_folder(book, *into, *into);
}

// Moves the directory under the move lock; then, whatever failed after the directory
// moved, the events go out and the undo step is kept before the failure is answered.
struct DirectoryMove {
  // Besides the moves and the link and thread counts, this carries the failure, if there was one,
  // as a stored exception.
  Relocated relocated;
  std::string token;
};

// The two layers of `order` differ: an outer none, as a rename passes, means no order is recorded,
// while an inner none means the folder was moved and had no order before. Both go into the undo
// step as they are.
DirectoryMove move_directory(ServerState& state, const model::Document& document, const book::Book& book,
                             const stdfs::path& old_dir, const stdfs::path& new_dir,
                             std::optional<std::optional<std::int64_t>> order,
                             const std::function<void()>& after_relocate) {
  DirectoryMove moved;
  {
    // The lock covers the relocation alone and is released at the end of this block, so
    // `after_relocate` and the commit run without it.
    std::lock_guard moving(page_tree_lock(state));
    moved.relocated = relocate_folder(state, document, book, old_dir, new_dir);
  }
  // Skipped when the relocation failed or when no function was given. What it throws is stored,
  // not passed on at once, because the directory has already moved and the commit and undo step
  // below must still happen.
  if (!moved.relocated.failure && after_relocate) {
    try {
      after_relocate();
    } catch (...) {
      moved.relocated.failure = std::current_exception();
    }
  }
  commit_folder_move(state, document, book, old_dir, new_dir, moved.relocated.moves);
  moved.token = pages::keep_move_undo(state, document.id, pages::FolderMovedStep{document.id, old_dir, new_dir, order});
  // Rethrown only now: thrown any earlier, it would leave a moved directory with no event and no
  // way back.
  if (moved.relocated.failure) std::rethrow_exception(moved.relocated.failure);
  return moved;
}

// The folder's title at its new key, as the book gives it: its `[[sections]]` entry's
// (which followed the move), else the one its name gives.
model::FolderResult moved_result(const stdfs::path& root, const stdfs::path& new_dir, const DirectoryMove& moved) {
  model::FolderResult result;
  result.folder = folder_key_of(new_dir, root);
  std::optional<std::string> titled;
  // The move is done by now, so a zenip.toml that cannot be read must not turn it into a failure;
  // the title then comes from the directory's name.
  try {
    titled = section_title_in_book_file(read_book_toml(root).text.value_or(""), result.folder);
  } catch (const Error&) {
  }
  result.title = titled.value_or(title_from_name(new_dir.filename().string()));
  result.pages = moved.relocated.moves.size();
  result.links = moved.relocated.links;
  result.threads = moved.relocated.threads;
  result.undo = moved.token;
  return result;
}

// Counts threads, not mentions: the break leaves a thread at its first matching page, so one that
// names three pages of the folder counts once. The store stays locked for the whole count.
std::size_t threads_on(ServerState& state, std::string_view document_id, const std::set<std::string>& keys) {
  auto store = state.lock_store();
  std::size_t count = 0;
  for (const auto& thread : store->comments) {
    if (thread.document_id != document_id) continue;
    for (const auto& entry : thread.context) {
      const auto* page = std::get_if<model::ContextPage>(&entry);
      if (page && keys.contains(page->page)) {
        ++count;
        break;
      }
    }
  }
  return count;
}

// Links in the book's pages outside `dir` that lead into it.
std::size_t links_into(const book::Book& book, const stdfs::path& dir) {
  // A trial move that writes nothing. Each file in `dir` is said to have gone to a sibling
  // directory, `/book/guide/a.md` to `/book/.moved-guide/a.md`, so the rewriter reports every link
  // that would have to change, and that number is the answer.
  const book::MovedFiles lookup = [&](const stdfs::path& path) -> std::optional<stdfs::path> {
    if (!book::path_within(path, dir)) return std::nullopt;
    return dir.parent_path() / (".moved-" + dir.filename().string()) / path.lexically_relative(dir);
  };
  std::size_t links = 0;
  for (const auto& page : book.outline.pages) {
    // Pages inside the folder are skipped: they would move along with it, and only links from
    // outside are counted.
    if (book::path_within(page.path, dir)) continue;
    const auto text = read_utf8_file(page.path).value_or("");
    const auto folder = page.path.parent_path();
    // The page itself stays where it is, so its folder is given as both the old and the new place.
    // Only the number of changes is used; the rewritten text is dropped.
    links += book::rewrite_links_for_move(text, folder, folder, lookup).changed;
  }
  return links;
}

}  // namespace

// A request that keeps the parent becomes a plain reorder. Otherwise every refusal comes before
// the directory moves, and the new place among the siblings is written only after it has moved.
model::FolderResult handle_folder_move(ServerState& state, const model::FolderMoveParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const auto folder = find_book_folder(*book, params.folder);
  std::optional<std::string> into;
  if (params.into && !trim_folder_slashes(*params.into).empty()) {
    into = std::string(trim_folder_slashes(*params.into));
    // Called only because it throws when the target is no folder of the book.
    find_book_folder(*book, *into);
    if (folder.parent == into) return reorder_in_place(state, document, folder, params);
    // The slash matters: `a` may not go into `a/b`, but it may go into `ab`.
    if (*into == folder.id || into->starts_with(folder.id + "/")) throw Error("a folder cannot go into itself");
  } else if (!folder.parent) {
    return reorder_in_place(state, document, folder, params);
  }
  if (into) {
    // A folder filled by a property gets its pages from that property's value, so a folder cannot
    // be put into it by hand.
    if (auto property = filling_property_of_folder(*book, *into))
      throw Error(fmt::format("{} takes pages by their {} only", title_of_folder(*book, *into, *into), *property));
  }
  const auto old_dir = root / folder.id;
  const auto name = old_dir.filename();
  const auto new_dir = (into ? root / *into : root) / name;
  // A taken name is refused here, where making a folder would look for a free one: the moved
  // folder keeps its name, and no two directories are merged.
  if (exists_at(new_dir))
    throw Error(fmt::format("{} holds a folder {} already, and two folders are never put together",
                            target_label(into, *book), name.string()));
  // The old order has to be read before the move, since placing the folder among its new siblings
  // writes new orders. It is kept for the undo step; a file that cannot be read counts as having
  // none.
  std::string toml_text;
  try {
    toml_text = read_book_toml(root).text.value_or("");
  } catch (const Error&) {
  }
  const std::optional<std::int64_t> order = book::section_order_in_book_file(toml_text, folder.id);
  const auto new_key = folder_key_of(new_dir, root);
  // The new key is used for the placing, because by then the folder is at its new path. The
  // sibling list still comes from the book as loaded before.
  const auto moved = move_directory(state, document, *book, old_dir, new_dir, order,
                                    [&] { place_among_siblings(state, *book, into, new_key, params); });
  return moved_result(root, new_dir, moved);
}

model::FolderResult handle_folder_rename_dir(ServerState& state, const model::FolderNameParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  const auto folder = find_book_folder(*book, params.folder);
  // Outer blanks go first, then outer slashes, so ` /guide/ ` is taken as `guide`. A slash left
  // inside is refused below, which keeps a rename within the same parent.
  const std::string name(trim_folder_slashes(text::trim(params.name)));
  if (name.empty() || name.find('/') != std::string::npos || name.starts_with('.') || !fs::can_hold_name(name))
    throw Error(fmt::format("`{}` is no folder name", params.name));
  const auto old_dir = root / folder.id;
  const auto new_dir = old_dir.parent_path() / name;
  // This has to come before the exists_at check, which would find the folder itself and refuse its
  // own name. Nothing is moved and no undo token is given.
  if (new_dir.lexically_normal() == old_dir.lexically_normal()) {
    model::FolderResult same;
    same.folder = folder.id;
    same.title = folder.title;
    return same;
  }
  // Under an excluded name the folder and its pages would drop out of the book, so the rename is
  // refused before anything moves.
  if (book::is_excluded_from_book(root, new_dir))
    throw Error(fmt::format("the page list leaves a folder named `{}` out", name));
  if (exists_at(new_dir))
    throw Error(fmt::format("{} exists already, and two folders are never put together", folder_key_of(new_dir, root)));
  // The parent stays the same, so no order is recorded and nothing is placed among siblings.
  const auto moved = move_directory(state, document, *book, old_dir, new_dir, std::nullopt, nullptr);
  return moved_result(root, new_dir, moved);
}

// The archive is asked first, so a name that matches both there and in the book gets the archived
// folder's facts. This only reads and counts; nothing is moved or written.
model::FolderFacts handle_folder_facts(ServerState& state, const model::FolderTargetParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto& root = book->outline.root;
  model::FolderFacts facts;
  std::set<std::string> keys;
  try {
    const auto archived = find_archived_folder(*book, params.folder);
    // An archived entry has two paths: its pages are matched below `id`, while links from the
    // book's pages are looked for under `folder`.
    const auto dir = root / archived.id;
    for (const auto& page : book->outline.archived) {
      if (book::path_within(page.path, dir)) keys.insert(page.id);
    }
    facts.folder = archived.id;
    facts.title = archived.title;
    facts.pages = archived.pages;
    facts.links = links_into(*book, root / archived.folder);
    facts.threads = threads_on(state, document.id, keys);
    return facts;
  } catch (const Error&) {
    // Not in the archive: a folder of the book.
  }
  const auto folder = find_book_folder(*book, params.folder);
  const auto dir = root / folder.id;
  for (const auto& page : book->outline.pages) {
    if (book::path_within(page.path, dir)) keys.insert(page.id);
  }
  const auto text = read_book_toml(root).text.value_or("");
  std::vector<book::TomlPathChange> changes;
  // The folder is renamed to its own key and the returned text is dropped. Only the list of
  // zenip.toml entries that name the folder is wanted, to show what a move would touch.
  book::rewrite_book_toml_folder_paths(text, folder.id, folder.id, changes);
  facts.folder = folder.id;
  facts.title = folder.title;
  facts.pages = folder.pages;
  facts.links = links_into(*book, dir);
  facts.threads = threads_on(state, document.id, keys);
  for (auto& change : changes) facts.entries.push_back({change.key, change.old_text, change.new_text});
  // True only when the folder's entry holds a title string, not when its title comes from the
  // directory's name.
  facts.titled = section_title_in_book_file(text, folder.id).has_value();
  return facts;
}

}  // namespace zenip::server::folders
