#include "server/pages/page_moves.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "core/env.hpp"
#include "markdown/front_matter.hpp"
#include "book/front_matter_edit.hpp"
#include "book/link_move.hpp"
#include "book/link_targets.hpp"
#include "book/linked_pages.hpp"
#include "book/new_page.hpp"
#include "core/error.hpp"
#include "core/move_path.hpp"
#include "book/archive_folders.hpp"
#include "book/book_read.hpp"
#include "core/text.hpp"
#include "render/page_paths.hpp"
#include "server/documents/book_places.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/own_writes.hpp"
#include "server/documents/recorded_move.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

using MovedMap = std::map<stdfs::path, stdfs::path>;

book::MovedFiles moved_lookup(const MovedMap& moved) {
  return [&moved](const stdfs::path& path) -> std::optional<stdfs::path> {
    if (auto found = moved.find(path.lexically_normal()); found != moved.end()) return found->second;
    return std::nullopt;
  };
}

void refuse_taken_targets(const std::vector<PageFileMove>& moves) {
  for (const auto& move : moves) {
    struct stat status {};
    if (os::stat(move.to.c_str(), &status) == 0) throw Error(fmt::format("{} exists already", move.to.string()));
  }
}

// A page that shows an outside file keeps naming it from its new folder: the value is
// read as the book reads it ("~/" below the home), so a file under the home is written
// as the path from the new folder to it.
void keep_linked_file(ServerState& state, const PageFileMove& move) {
  auto text = read_utf8_file(move.to);
  if (!text) return;
  const auto file = markdown::split_front_matter(*text).front_matter.file;
  if (!file || file->empty() || stdfs::path(*file).is_absolute()) return;
  const auto target = book::resolve_linked_file(move.from, *file);
  const auto value = book::relative_path_between(move.to.parent_path(), target);
  if (value == *file) return;
  write_book_file_merged(state, move.to, *text,
                         book::set_front_matter_property(*text, "file", model::PropertyValue(value)));
}

// Moves the files in order; the map gets each file that moved. A failure is thrown
// after the map holds every move before it.
void move_files(ServerState& state, const stdfs::path& root, const std::vector<PageFileMove>& moves,
                MovedMap& moved) {
  for (const auto& move : moves) {
    const auto key = own_file_key(move.from);
    fs::move_path(move.from, move.to);
    record_own_file_change(state.features().own_writes, key, move.to);
    moved.emplace(move.from.lexically_normal(), move.to);
    book::prune_archive_folders(move.from, root);
    book::remove_gitkeep_files(root, move.to);
  }
}

// Rewrites the links of one page file (at its present path) for the moves.
std::size_t rewrite_page_links(ServerState& state, const stdfs::path& now, const stdfs::path& old_dir,
                               const book::MovedFiles& moved, const LinkHint& hint, bool page_moved) {
  auto text = book::read_regular_file(now);
  if (!text) return 0;
  if (hint && !hint(*text, page_moved)) return 0;
  if (!text::is_valid_utf8(*text)) return 0;
  auto rewritten = book::rewrite_links_for_move(*text, old_dir, now.parent_path(), moved);
  if (rewritten.changed == 0 || rewritten.text == *text) return rewritten.changed;
  write_book_file_merged(state, now, *text, rewritten.text);
  return rewritten.changed;
}

// Adds to `counts` the links of every page of the book, those of pages that stayed also
// to `links_outside`.
void rewrite_book_links(ServerState& state, const book::Book& book, const book::MovedFiles& lookup,
                        const std::vector<std::string>& places, const std::vector<std::string>* moved_names,
                        const LinkHint& hint, FollowedMove& followed) {
  const auto& pages = book.outline.pages;
  book::read_every_page_link_targets(book);
  for (std::size_t n = 0; n < pages.size(); ++n) {
    const auto& page = pages[n];
    // A page whose file moved ends in a moved file's name: the others are not looked up.
    const bool may_have_moved =
        !moved_names || std::any_of(moved_names->begin(), moved_names->end(),
                                    [&](const std::string& name) { return page.path.native().ends_with(name); });
    const auto now = may_have_moved ? lookup(page.path) : std::nullopt;
    // A page that stays changes only when a link of it leads to what moved.
    if (!now && !book::page_may_link_into(book, n, places)) continue;
    const auto links =
        rewrite_page_links(state, now.value_or(page.path), page.path.parent_path(), lookup, hint, now.has_value());
    followed.counts.links += links;
    if (!now) followed.links_outside += links;
  }
}

// The links in the texts of the document's conversations, taken from the book root.
std::size_t rewrite_thread_links(ServerState& state, std::string_view document_id, const stdfs::path& root,
                                 const book::MovedFiles& lookup) {
  std::size_t links = 0;
  auto rewrite = [&](std::string& body) {
    auto rewritten = book::rewrite_links_for_move(body, root, root, lookup);
    if (rewritten.changed == 0) return;
    body = std::move(rewritten.text);
    links += rewritten.changed;
  };
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    for (auto& thread : store.comments) {
      if (thread.document_id != document_id) continue;
      const std::size_t before = links;
      rewrite(thread.body);
      for (auto& reply : thread.replies) rewrite(reply.body);
      if (links != before) changes.thread_changed(thread.id);
    }
    if (links == 0) changes.skip_save = true;
  });
  return links;
}

// A place as the book's link targets spell it.
std::string normal_place(const stdfs::path& place) {
  std::string spelled = place.lexically_normal().native();
  while (spelled.size() > 1 && spelled.ends_with('/')) spelled.pop_back();
  return spelled;
}

std::vector<PageFileMove> moves_of(const MovedMap& moved) {
  std::vector<PageFileMove> moves;
  for (const auto& [from, to] : moved) moves.push_back({from, to});
  return moves;
}

}  // namespace

std::map<std::string, std::string> moved_page_keys(const std::vector<PageFileMove>& moves, const stdfs::path& root) {
  std::map<std::string, std::string> keys;
  for (const auto& move : moves) keys[render::page_path_of_file(move.from, root)] = render::page_path_of_file(move.to, root);
  return keys;
}

FollowedMove follow_moved_pages(ServerState& state, const model::Document& document, const book::Book& book,
                                const std::vector<PageFileMove>& moved, const book::MovedFiles& lookup,
                                bool rewrite_links, const LinkHint& hint,
                                const std::vector<stdfs::path>* moved_places) {
  const auto& root = book.outline.root;
  FollowedMove followed;
  auto& counts = followed.counts;
  // The keys first: a link that cannot be written anew must not keep conversations on
  // pages that are gone.
  counts.threads = apply_path_moves(state, document.id, moved_page_keys(moved, root));
  for (const auto& move : moved) keep_linked_file(state, move);
  if (!rewrite_links) return followed;
  std::vector<std::string> places;
  std::vector<std::string> names;  // of the moved files, when only they move
  if (moved_places) {
    for (const auto& place : *moved_places) places.push_back(normal_place(place));
  } else {
    for (const auto& move : moved) {
      places.push_back(normal_place(move.from));
      names.push_back(move.from.lexically_normal().filename().native());
    }
  }
  rewrite_book_links(state, book, lookup, places, moved_places ? nullptr : &names, hint, followed);
  counts.links += rewrite_thread_links(state, document.id, root, lookup);
  return followed;
}

LinkMoveCounts move_pages_with_links(ServerState& state, const model::Document& document, const book::Book& book,
                                     const std::vector<PageFileMove>& moves, bool rewrite_links) {
  const auto& root = book.outline.root;
  // A folder of the book that is a link is read through, never written through.
  for (const auto& move : moves) {
    real_place_in_book(root, move.from);
    real_place_in_book(root, move.to);
  }
  refuse_taken_targets(moves);
  RecordedMove recorded(state, document.id, planned_page_renames(moves, root));
  MovedMap moved;
  LinkMoveCounts counts;
  // Whatever moved is followed by the links, the keys and the conversations before a
  // failure is answered, so nothing points at a file that stayed where it was.
  auto follow = [&] {
    counts = follow_moved_pages(state, document, book, moves_of(moved), moved_lookup(moved), rewrite_links).counts;
  };
  try {
    move_files(state, root, moves, moved);
  } catch (...) {
    try {
      follow();
    } catch (const Error&) {
      // The move's own failure is the one to answer.
    }
    throw;
  }
  follow();
  return counts;
}

}  // namespace zenip::server::pages
