/*
 * Compares the watches of one document with what they point at now and turns the differences into
 * events. check_watches copies the watches out of the store, changed_watches loads, renders and
 * compares on those copies, and apply_change then edits the session's own watches inside a single
 * commit. For a book, the page prints of the previous check let it pass over pages that stayed the
 * same, so the new prints are remembered only once that commit is made.
 */
#include "server/watches/watch_check.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>
#include <memory>
#include <optional>
#include <vector>

#include "book/book_cache.hpp"
#include "model/events/event.hpp"
#include "server/threads/thread_store.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "server/documents/recent_writes.hpp"
#include "server/watches/watch_snapshot.hpp"
#include "server/watches/watch_targets.hpp"
#include "server/watches/watches.hpp"

namespace zenip::server {
namespace {

// A watch whose target is no longer what it recorded.
struct WatchChange {
  // A copy from before the comparison; apply_change finds the stored watch again by its id.
  model::Watch watch;
  WatchSnapshot now;
  FileWriter writer;
};

bool unchanged(const model::Watch& watch, const WatchSnapshot& now) {
  // A missing target counts as changed even when the recorded content is empty.
  return now.present && now.content == watch.content;
}

std::vector<model::Watch> document_watches(ServerState& state, const std::string& session_id,
                                           std::string_view document_id) {
  auto store = state.lock_store();
  const model::Session* session = session_in_store(*store, session_id);
  return session ? watches_of_document(session->watches, document_id) : std::vector<model::Watch>{};
}

// What a check keeps of a watched page: its content hash and its file.
std::string page_print(const book::Page& page) { return page.hash + std::string(1, '\0') + page.path.native(); }

// The prints of the named pages in the book (the first page of an id counts).
std::map<std::string, std::string> page_prints(const book::Book& book, const std::set<std::string>& named) {
  std::map<std::string, std::string> prints;
  if (named.empty()) return prints;
  // Hashed: every page of a large book is asked, most of them not watched.
  const std::unordered_set<std::string_view> wanted(named.begin(), named.end());
  for (const auto& page : book.outline.pages) {
    if (wanted.contains(page.id)) prints.try_emplace(page.id, page_print(page));
  }
  return prints;
}

std::set<std::string> watched_pages(const std::vector<model::Watch>& watches) {
  std::set<std::string> named;
  for (const auto& watch : watches) {
    if (watch.page) named.insert(*watch.page);
  }
  return named;
}

// The watches of pages unchanged since the last check, which compared them then.
std::set<std::string> watches_to_skip(const CheckedBook& last, const std::map<std::string, std::string>& now,
                                      const std::vector<model::Watch>& watches) {
  std::set<std::string> skip;
  for (const auto& watch : watches) {
    // A watch without a page, or one the last check did not compare, has nothing to rely on and is
    // compared.
    if (!watch.page || !last.watches.contains(watch.id)) continue;
    auto before = last.pages.find(*watch.page);
    auto after = now.find(*watch.page);
    // The page must be in both books with equal prints. One that vanished has no print now, so its
    // watch is compared and the removal noticed.
    if (before != last.pages.end() && after != now.end() && before->second == after->second) skip.insert(watch.id);
  }
  return skip;
}

std::vector<WatchChange> changed_watches(ServerState& state, const model::Document& document,
                                         const std::vector<model::Watch>& watches,
                                         std::optional<CheckedBook>& checked) {
  std::shared_ptr<const book::Book> book;
  std::optional<PageRenders> pages;
  std::set<std::string> skip;
  if (document.format == "book") {
    book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    pages.emplace(*book, document.id, page_tools(state));
    checked.emplace();
    checked->pages = page_prints(*book, watched_pages(watches));
    for (const auto& watch : watches) checked->watches.insert(watch.id);
    // Read before this check's own result replaces it.
    skip = watches_to_skip(state.features().checked_books.last(document.id), checked->pages, watches);
  }
  PageRenders* renders = pages ? &*pages : nullptr;
  std::vector<WatchChange> changes;
  for (const auto& watch : watches) {
    if (skip.contains(watch.id)) continue;
    WatchSnapshot now = watch_snapshot(document, renders, state.formats, watch);
    if (unchanged(watch, now)) continue;
    FileWriter writer;
    // The writer is looked up only for a changed watch, from the file behind its target; with no
    // such file it stays at its default.
    if (auto file = watch_target_file(document, renders, state.formats, watch)) writer = file_content_writer(state, *file);
    changes.push_back({watch, std::move(now), std::move(writer)});
  }
  return changes;
}

// An agent of another session is not named, nor is an unknown writer: the event's `by` then stays
// empty.
std::optional<std::string> written_by(const FileWriter& writer, std::string_view session_id) {
  if (writer.kind == FileWriter::Kind::human) return std::string("the human");
  if (writer.kind == FileWriter::Kind::agent && writer.agent.session_id == session_id) return writer.agent.name;
  return std::nullopt;
}

// A watch without an owner has no own changes, so each change of its content fires.
bool owners_own(const model::Watch& watch, const FileWriter& writer, std::string_view session_id) {
  return watch.owner && writer.kind == FileWriter::Kind::agent && writer.agent.session_id == session_id &&
         writer.agent.name == *watch.owner;
}

// One changed watch, under the lock: ends, fires or silently takes the new content.
void apply_change(model::Session& session, const WatchChange& change, ChangeList& changes, time::Timestamp now) {
  auto stored = std::find_if(session.watches.begin(), session.watches.end(),
                             [&](const model::Watch& w) { return w.id == change.watch.id; });
  if (stored == session.watches.end()) return;  // removed meanwhile
  // Filled from the stored watch before any branch erases it, which would leave `stored` invalid.
  model::WatchFired fired;
  fired.watch = stored->id;
  fired.to = stored->owner;
  fired.document = stored->document_id;
  fired.what = watch_target_text(*stored);
  fired.by = written_by(change.writer, session.id);
  const bool own = owners_own(*stored, change.writer, session.id);
  if (!change.now.present) {
    fired.removed = fired.ended = true;
    session.watches.erase(stored);
  } else {
    // Made before the recorded content is overwritten below, as the diff needs both the old and
    // the new text.
    fired.diff = watch_change_text(*stored, stored->content, change.now.content);
    // The owner's own edit does not use up a once-watch: it takes the new content and goes on
    // waiting for somebody else's change.
    if (stored->once && !own) {
      fired.ended = true;
      session.watches.erase(stored);
    } else {
      stored->content = change.now.content;
      // No event and no count for the owner's own change, but the content above is already
      // updated, so the next diff starts from it.
      if (own) return;
      stored->fired += 1;
      stored->fired_at = now;
    }
  }
  // The document id is copied before the event is moved: the order in which a call's
  // arguments are made is unspecified.
  std::string document = fired.document;
  changes.push(session.id, std::move(document), std::move(fired));
}

}  // namespace

void check_watches(ServerState& state, std::string_view document_id) {
  auto document = find_document_copy(state, document_id);
  // Only an exact id goes on, and only for a document that belongs to a session, where the watches
  // are kept.
  if (!document || document->id != document_id || !document->session_id) return;
  const std::string session_id = *document->session_id;
  // Comes before the watches are copied, so pruned ones are not compared.
  prune_departed_watches(state, session_id);
  auto watches = document_watches(state, session_id, document->id);
  if (watches.empty()) return;
  std::optional<CheckedBook> checked;
  auto found = changed_watches(state, *document, watches, checked);
  // Every watch compared now holds what this book shows once the commit below is made.
  auto remember = [&] {
    // Moves the result out, so it must run at most once per check; each path below calls it once.
    // If the commit throws, it is not reached, and the next check compares these pages again.
    if (checked) state.features().checked_books.remember(document->id, std::move(*checked));
  };
  // A check that found nothing is remembered too, which lets the next one skip the same pages.
  if (found.empty()) return remember();
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    if (session == nullptr) return;
    const time::Timestamp now = server_now();
    for (const auto& change : found) apply_change(*session, change, changes, now);
    // Done even when no watch fired, since an owner's own edit still changes the content stored in
    // the session.
    session->updated_at = now;
    queue_session_event(changes, *session);
  });
  remember();
}

}  // namespace zenip::server
