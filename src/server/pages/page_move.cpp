// `page.move`: a page changes its place among its siblings, the page it hangs under,
// or its folder. Staying in its folder it only gets new order numbers; changing folder
// its file and its sub pages' files move with their links, threads and open tabs
// following, each announced as `page_renamed`.
#include <fmt/format.h>

#include <mutex>
#include <set>

#include "book/book_file.hpp"
#include "book/link_move.hpp"
#include "book/new_page.hpp"
#include "book/page_source.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "render/page_paths.hpp"
#include "book/front_matter_edit.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/documents/filing.hpp"
#include "server/pages/folder_steps.hpp"
#include "server/pages/page_moves.hpp"
#include "server/pages/page_order.hpp"
#include "server/pages/page_places.hpp"
#include "server/pages/pages.hpp"
#include "server/pages/sub_pages.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

// "/notes/work//" becomes "notes/work": slashes inside stay. "/" alone becomes empty, which
// `settle_target` takes for the top of the book.
std::string trim_folder_slashes(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  while (text.ends_with('/')) text.remove_suffix(1);
  return std::string(text);
}

// Only the direct children, in outline order. The list holds no folders and is empty for a page
// without sub pages.
std::vector<OrderItem> child_page_items(const book::Book& book, std::string_view parent) {
  std::vector<OrderItem> items;
  for (const auto& page : book.outline.pages) {
    if (page.parent == parent) items.push_back(PageItem{page.id, page.path});
  }
  return items;
}

// A folder never matches, and a key that is not listed leaves the list as it was. Callers run this
// before they insert the page, so it is never listed twice.
void remove_page_item(std::vector<OrderItem>& items, std::string_view key) {
  std::erase_if(items, [&](const OrderItem& item) {
    const auto* page = std::get_if<PageItem>(&item);
    return page && page->key == key;
  });
}

stdfs::path folder_of(const book::Page& page, const stdfs::path& root) {
  return page.path.has_parent_path() ? page.path.parent_path() : root;
}

// Where the page goes: under `parent` (that page's folder), into `folder`, or its own.
struct Target {
  // Empty for the top of the book.
  Folder folder;
  // Points into the outline of the book handed to `settle_target`, so that book must outlive the
  // target. Null when the page hangs under no page.
  const book::Page* parent = nullptr;
};

// `parent` wins when both it and `folder` are given; with neither, the page keeps its folder but
// ends up under no page. Every refusal is thrown here, before a file is touched.
Target settle_target(const book::Book& book, const book::Page& page, const model::PageMoveParams& params) {
  if (params.parent) {
    const auto* parent = find_page_by_key(book.outline.pages, *params.parent);
    if (parent == nullptr) no_page(*params.parent);
    // The page itself and its sub pages are ruled out as parents: with B under A, putting A under
    // B would close a ring that no longer hangs from the folder.
    bool below = parent->id == page.id;
    for (const auto& sub : collect_sub_pages(book.outline.pages, page.id)) below = below || sub.id == parent->id;
    if (below) throw Error("a page cannot go under itself");
    // The page joins its new parent's folder, so choosing a parent in another folder moves files
    // as well.
    return {parent->section, parent};
  }
  if (params.folder) {
    auto id = trim_folder_slashes(*params.folder);
    if (id.empty()) return {std::nullopt, nullptr};
    if (find_folder(book, id) == nullptr) throw Error(fmt::format("the book has no folder `{}`", id));
    return {id, nullptr};
  }
  return {page.section, nullptr};
}

// True also for a list without folders; a single folder with an order in the book file makes it
// false.
bool sections_without_order(const std::vector<OrderItem>& items, std::string_view book_file) {
  for (const auto& item : items) {
    const auto* folder = std::get_if<FolderItem>(&item);
    if (folder && book::section_order_in_book_file(book_file, folder->id)) return false;
  }
  return true;
}

// The parent is written as a path from `page_folder`, so this must be the folder the page ends up
// in, not the one it leaves. Without a parent the change asks for the property to be cleared
// instead of set.
ParentChange parent_change(const std::string& key, const stdfs::path& page_folder, const book::Page* parent) {
  ParentChange change{key, std::nullopt, parent == nullptr};
  if (parent) change.set = book::relative_path_between(page_folder, parent->path);
  return change;
}

// No file moves here, so the page keeps its key, and the result carries neither an undo nor link
// counts.
model::PageResult reorder_in_folder(ServerState& state, const book::Book& book, const book::Page& page,
                                    const Target& target, const model::PageMoveParams& params) {
  const auto& root = book.outline.root;
  auto items = target.parent ? child_page_items(book, target.parent->id) : folder_items(book, page.section);
  remove_page_item(items, page.id);
  // The position counts in the list without the page. Moving A before C in A, B, C: the list is B,
  // C by now, C stands at 1, and inserting there gives B, A, C. Counted with A still listed, it
  // would land one place too far.
  const auto position = insert_position(items, params.before, params.before_section);
  bool only_pages = false;
  // Only a page at the top of the book can share its list with folders whose order the book file
  // keeps. Under a parent the list has no folders, and the step below then removes nothing.
  if (!page.section) {
    std::string text;
    try {
      text = fs::read_file_if_exists(root / book::book_file_name).value_or("");
    } catch (const Error&) {
      // Unreadable counts as empty here; the order pass refuses to write over it.
    }
    only_pages = sections_without_order(items, text);
  }
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), PageItem{page.id, page.path});
  // While no folder has an order of its own, a page placed ahead of the folders leaves them out of
  // the write, so sorting pages does not number folders. With P, Q and folder F, X at position 1
  // gives P, X, Q, F; F stands at 3, so only P, X, Q are written. X after F needs F in the list to
  // hold its place.
  if (only_pages) {
    std::size_t first_folder = items.size();
    for (std::size_t n = 0; n < items.size(); ++n) {
      if (std::holds_alternative<FolderItem>(items[n])) {
        first_folder = n;
        break;
      }
    }
    if (position <= first_folder) std::erase_if(items, [](const auto& i) { return std::holds_alternative<FolderItem>(i); });
  }
  // Neither set nor cleared: the page's parent property stays untouched unless the move changes
  // the parent.
  ParentChange change{page.id, std::nullopt, false};
  if (page.parent != params.parent) change = parent_change(page.id, folder_of(page, root), target.parent);
  write_page_order(state, root, items, change);
  model::PageResult result;
  result.page = page.id;
  result.title = page.title;
  return result;
}

// Each page's new file in the target folder: its stem, "-2", "-3", … while taken on
// disk or by an earlier page of the move; a `.markdown` file becomes `.md`.
std::vector<PageFileMove> plan_page_file_moves(const std::vector<book::Page>& pages, const stdfs::path& target) {
  std::vector<PageFileMove> moves;
  // Nothing has moved while the names are chosen, so the disk cannot show a clash within the move.
  // Two pages with the stem "note" get "note.md" and "note-2.md" only because the first is
  // remembered here.
  std::set<stdfs::path> planned;
  for (const auto& page : pages) {
    std::string stem = page.path.stem().string();
    if (stem.empty()) stem = "page";
    stdfs::path to = target / (stem + ".md");
    std::error_code error;
    for (int n = 2; fs::exists(to, error) || planned.contains(to); ++n) to = target / fmt::format("{}-{}.md", stem, n);
    planned.insert(to);
    moves.push_back({page.path, to});
  }
  return moves;
}

// The property value that files pages into the folder, when the folder fills by one.
struct FillRule {
  std::string property;
  std::string value;
};

std::optional<FillRule> folder_fill_rule(const book::Book& book, const Folder& folder) {
  // The top of the book never fills by a rule.
  if (!folder) return std::nullopt;
  // Both sides are normalised, so "notes/./work" in a rule matches the folder "notes/work". The
  // first rule that matches is taken.
  const auto dir = (book.dir / *folder).lexically_normal();
  for (const auto& [name, table] : book.file_into) {
    for (const auto& [value, into] : table) {
      if ((book.dir / into).lexically_normal() == dir) return FillRule{name, value};
    }
  }
  return std::nullopt;
}

// The page's value of the property, its name compared in any ASCII case.
std::optional<model::PropertyValue> previous_value(const book::Page& page, std::string_view property) {
  for (const auto& entry : page.properties) {
    if (text::equals_ascii_caseless(entry.name, property)) return entry.value;
  }
  return std::nullopt;
}

// A page goes into a filled folder only by the property that fills it: its value is
// written and the book's filing moves the page (with its sub pages and links).
model::PageResult move_page_in_tree(ServerState& state, const model::Document& document, const book::Page& page,
                                    const Folder& target, const FillRule& rule) {
  // The filing below runs for the whole document; these keys pick out the moves that belong to
  // this page and its sub pages.
  std::set<std::string> keys{page.id};
  std::lock_guard moving(page_tree_lock(state));
  // Read again under the lock, as the caller's book was read before it was held. `page` still
  // shows the state before the edit, which the undo needs for the old property value.
  auto [now_document, book] = document_with_book(state, document.id);
  const auto* current = find_page_by_key(book->outline.pages, page.id);
  if (current == nullptr) no_page(page.id);
  for (const auto& sub : collect_sub_pages(book->outline.pages, page.id)) keys.insert(sub.id);
  auto text = read_utf8_file(current->path);
  if (!text) throw Error(fmt::format("cannot read {}", current->path.string()));
  const auto next = book::set_front_matter_property(*text, rule.property, model::PropertyValue(rule.value));
  // The value has to be in the file before the filing runs, because the filing goes by it. A page
  // that has the value already is filed without a write.
  if (next != *text) {
    write_book_file_merged(state, current->path, *text, next);
    commit_page_edit(state, page.id, document.id, document.session_id, current->path);
  }
  const auto filings = file_pages_by_property(state, document.id);
  // The moves that take the page and its sub pages back, the page's first.
  std::vector<PageFileMove> back;
  std::string key;
  for (const auto& filing : filings) {
    if (!keys.contains(filing.previous)) continue;
    const bool own = filing.previous == page.id;
    // From and to are swapped for the way back. Filings of a sub page and then the page still give
    // a list that starts with the page.
    back.insert(own ? back.begin() : back.end(), PageFileMove{filing.to, filing.from});
    if (own) key = filing.page;
  }
  // No filing took the page itself. The property has been written by then, which is why the
  // message names its present value.
  if (key.empty())
    throw Error(fmt::format("{} did not go into {}, its {} is {} now", page.title, target.value_or(""), rule.property,
                            rule.value));
  model::PageResult result;
  result.page = key;
  result.title = page.title;
  result.undo = keep_move_undo(
      state, document.id,
      PageFiledStep{document.id, std::move(back), rule.property, previous_value(page, rule.property)});
  result.filed = fmt::format("{}: {}", rule.property, rule.value);
  return result;
}

// A page leaves a filled folder only by its property, unless the target fills by a
// rule of the same property.
void refuse_leaving_filled_folder(const book::Book& book, const Folder& source, const std::optional<FillRule>& into) {
  // From a folder filling by `status`, a move to a folder without a rule is refused, while one to
  // another folder filling by `status` passes.
  const auto out = folder_fill_rule(book, source);
  if (!out || (into && into->property == out->property)) return;
  const auto* section = find_folder(book, *source);
  throw Error(fmt::format("{} fills by {}: change the page's {} to take it out", section ? section->title : *source,
                          out->property, out->property));
}

// Titles and old keys come from the book as it was before the move, since the new one no longer
// knows the old keys. The title is given twice because only the place changed. All events go out
// in one commit.
void commit_page_move(ServerState& state, const std::vector<PageFileMove>& moves, const book::Book& before,
                      const model::Document& document, const std::string& place) {
  const auto& root = before.outline.root;
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    for (const auto& move : moves) {
      const auto previous = render::page_path_of_file(move.from, root);
      const auto* page = find_page_by_key(before.outline.pages, previous);
      const std::string title = page ? page->title : std::string();
      changes.push(document.session_id, document.id,
                   model::PageRenamed{render::page_path_of_file(move.to, root), move.to, title, title, previous,
                                      fmt::format("moved to {}", place)});
    }
  });
}

model::PageResult change_folder(ServerState& state, const model::Document& document, const book::Book& book,
                                const book::Page& page, const Target& target, const model::PageMoveParams& params) {
  const auto& root = book.outline.root;
  const auto into = folder_fill_rule(book, target.folder);
  // Has to come before the first write, so a refused move leaves everything as it was.
  refuse_leaving_filled_folder(book, page.section, into);
  if (into && !folder_fill_rule(book, page.section)) return move_page_in_tree(state, document, page, target.folder, *into);
  const stdfs::path target_dir = target.folder ? root / *target.folder : root;
  // The page goes first: the new key, the new file name and the sub page count below rely on it
  // being at the front.
  std::vector<book::Page> pages{page};
  for (auto& sub : collect_sub_pages(book.outline.pages, page.id)) pages.push_back(std::move(sub));
  const auto moves = plan_page_file_moves(pages, target_dir);
  model::PageResult result;
  // Set only when the file could not keep its name, as when "note.md" was taken and became
  // "note-2.md", or "note.markdown" became "note.md".
  if (moves.front().to.filename() != page.path.filename()) result.renamed = moves.front().to.filename().string();
  // What the page read before it moved, for the undo to put its place back.
  const std::string text_before = read_utf8_file(page.path).value_or(std::string());
  LinkMoveCounts counts;
  {
    // Held for the file moves and link rewriting only; the order is written after it is released.
    std::lock_guard moving(page_tree_lock(state));
    counts = move_pages_with_links(state, document, book, moves, true);
  }
  const auto key = render::page_path_of_file(moves.front().to, root);
  // The order needs the siblings at their present paths, so the book is read anew. `book`, `page`
  // and `target` still describe the time before the move; the parent's key stays valid because a
  // parent is never among the moved pages.
  auto [now_document, now_book] = document_with_book(state, document.id);
  const auto* moved = find_page_by_key(now_book->outline.pages, key);
  if (moved == nullptr) no_page(key);
  auto items = target.parent ? child_page_items(*now_book, target.parent->id) : folder_items(*now_book, target.folder);
  remove_page_item(items, key);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(insert_position(items, params.before, params.before_section)), PageItem{key, moved->path});
  // The parent is always written or cleared here, since a path kept from the old folder would no
  // longer lead to it.
  write_page_order(state, now_book->outline.root, items, parent_change(key, target_dir, target.parent));
  commit_page_move(state, moves, book, document, target.folder ? *target.folder : "the top of the book");
  result.undo = keep_move_undo(
      state, document.id, PagesMovedStep{document.id, reverse_file_moves(moves), text_before});
  result.page = key;
  result.title = page.title;
  result.links = counts.links;
  result.threads = counts.threads;
  // The list counts the page itself: three moves mean two sub pages.
  result.sub_pages = moves.size() - 1;
  return result;
}

}  // namespace

model::PageResult handle_page_move(ServerState& state, const model::PageMoveParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const auto* page = find_page_by_key(book->outline.pages, params.page);
  if (page == nullptr) no_page(params.page);
  const Target target = settle_target(*book, *page, params);
  // Two empty folders compare equal, so a move within the top of the book is a reorder too, as is
  // a new parent in the same folder.
  if (target.folder == page->section) return reorder_in_folder(state, *book, *page, target, params);
  return change_folder(state, document, *book, *page, target, params);
}

}  // namespace zenip::server::pages
