/*
 * Keeps the store's list of documents and builds what clients see of them. Opening settles the
 * session, then the format, then the title, commits the document and answers with a view built
 * afresh from the committed id. Changes to the store go through `commit_state_events`, which also
 * carries the events to announce. Files, books and settings are read before the store is locked,
 * so the lock covers only the copying of threads, statuses and the cursor.
 */
#include "server/documents/documents.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fmt/format.h>
#include <system_error>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "format/format.hpp"
#include "model/documents/document_params.hpp"
#include "model/events/event.hpp"
#include "model/sessions/session_params.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/documents/pages_migration.hpp"
#include "server/features.hpp"
#include "server/sessions/sessions.hpp"
#include "server/statuses/unread_dot.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "server/statuses/conversation_status.hpp"
#include "server/statuses/hand_back.hpp"
#include "server/statuses/status_cache.hpp"
#include "server/statuses/wait_flag.hpp"

namespace zenip::server {

namespace {

// The status follows links, so a link to nothing counts as missing. An error while looking also
// gives false rather than an exception.
bool has_metadata(const std::filesystem::path& path) {
  std::error_code error;
  return fs::exists(fs::status(path, error));
}

// A path that does not exist still counts as a book by its extension. The comparison is
// case-sensitive, so a file ending in ".MD" is not taken for a page.
bool is_book_path(const std::filesystem::path& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return true;
  auto extension = path.extension().native();
  return extension == ".md" || extension == ".markdown";
}

model::RenderOptions render_of(const format::RenderSpec& spec) { return {spec.engine, spec.options}; }

std::string unread_count_session_key(const std::optional<std::string>& id) { return id.value_or(""); }

}  // namespace

// Makes a readable title from a path alone, without touching the disk: "/a/my-flow_chart.mmd"
// gives "my flow chart".
std::string default_document_title(const std::filesystem::path& path) {
  // The last named component: a folder given with a trailing separator counts by its name.
  std::string name;
  for (const auto& component : path) {
    const auto& text = component.native();
    // A ".." forgets the name before it, since that folder is no longer what the path means.
    // "/a/b/.." therefore ends with no name and gives "Untitled", not "a".
    if (!text.empty() && text != "/" && text != "." && text != "..") name = text;
    else if (text == "..") name.clear();
  }
  if (name.empty()) return "Untitled";
  const auto dot = name.rfind('.');
  // Only the last extension is cut, so "a.tar.gz" becomes "a.tar". A dot in first place starts a
  // hidden file's name and is kept: ".notes" stays whole.
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  stem = text::from_utf8_lossy(stem);
  // Only the separators become spaces: the file's own letters and spacing stay.
  std::replace_if(stem.begin(), stem.end(), [](char c) { return c == '-' || c == '_'; }, ' ');
  return stem.empty() ? "Untitled" : stem;
}

// Makes the missing parent folders first, then leaves it to `create_new_file` to tell whether the
// file was created. Callers must look at the answer, because false means `text` was not written.
bool create_file_exclusive(const std::filesystem::path& path, std::string_view text) {
  const auto folder = path.parent_path();
  std::error_code error;
  if (!folder.empty() && !fs::is_directory(folder, error)) {
    with_context("creating " + folder.string(), [&] { fs::create_dirs(folder); });
  }
  return fs::create_new_file(path, text);
}

// Opening is keyed by path and session together. A match is updated in place and keeps its id, so
// its threads, which refer to it by that id, stay attached; otherwise a new document is added.
std::string commit_document_open(ServerState& state, const std::filesystem::path& path,
                                 const std::optional<std::string>& session_id, std::string title, std::string format,
                                 std::optional<std::string> kind) {
  const auto normalized = normalize_document_path(path);
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    const auto now = server_now();
    for (auto& document : store.documents) {
      // The same file opened in two sessions gives two documents, and one opened without a session
      // matches only another without one.
      if (document.session_id != session_id) continue;
      if (document.path.lexically_normal().compare(normalized) != 0) continue;
      document.closed = false;
      // Title, format and kind are replaced by what this opening worked out, while folds and
      // reading place are left as they were.
      document.title = title;
      document.format = format;
      document.kind = kind;
      ++document.revision;
      document.updated_at = now;
      changes.push(document.session_id, document.id, model::DocumentChanged{document});
      return document.id;
    }
    // Ids come from a stored counter, not from the length of the list: with the counter at 4 the
    // new document is "d5".
    ++store.counters.document;
    model::Document document;
    document.id = "d" + std::to_string(store.counters.document);
    document.path = normalized;
    document.title = std::move(title);
    document.format = std::move(format);
    document.kind = std::move(kind);
    document.session_id = session_id;
    document.created_at = now;
    document.updated_at = now;
    document.revision = 1;
    // The list gets a copy, so `document` can still be used for the event and the returned id
    // below.
    store.documents.push_back(document);
    // Only a new document marks its session as updated; opening a known one again returned
    // earlier.
    if (session_id) {
      for (auto& session : store.sessions) {
        if (session.id != *session_id) continue;
        session.updated_at = now;
        break;
      }
    }
    changes.push(session_id, document.id, model::DocumentOpened{document});
    return document.id;
  });
}

namespace {

// The document's threads, each given to `take` (not those only on archived pages of a
// book), and their statuses worked out by `settings` when given; under the store's hold.
template <typename Take>
void list_threads(ServerState& state, const Store& store, const model::Document& document, const std::optional<StatusSettings>& settings, Take take,
                  std::optional<Shared<std::map<std::string, model::ConversationStatus>>>& statuses) {
  // One walk over the store finds the document's threads for both.
  std::vector<const model::Comment*> threads;
  // These pointers lead into the store's own list, so they are good only while the caller holds
  // the store.
  for (const auto& thread : store.comments) {
    if (thread.document_id == document.id) threads.push_back(&thread);
  }
  // Statuses are worked out from all the threads found, before the archive test below leaves some
  // out of the listing.
  if (settings) statuses = state.features().status_cache.document_statuses(store, state.store_changes, document, threads, *settings, server_now());
  for (const model::Comment* thread : threads) {
    if (document.format == "book" && thread_is_archive_only(*thread)) continue;
    take(*thread);
  }
}

}  // namespace

DocumentThreads document_threads(ServerState& state, const model::Document& document) {
  std::optional<StatusSettings> status_settings;
  // The settings are read before the store is locked, so others do not wait on that read. When the
  // flag is off they stay empty and `statuses` is left unset.
  if (wait_conditions_on()) status_settings = read_status_settings();
  DocumentThreads out;
  auto store = state.lock_store();
  list_threads(state, *store, document, status_settings, [&](const model::Comment& thread) { out.threads.push_back(thread); }, out.statuses);
  return out;
}

// Builds the view in two stages: content from disk without the lock, then threads and statuses
// from the store under it. The two can differ by a moment, and the cursor belongs to the second
// stage only.
model::DocumentView document_view(ServerState& state, std::string_view target, bool with_statuses) {
  // A copy is taken because the slow reading below runs unlocked, when a reference into the store
  // could be changed or moved by another commit.
  auto found = find_document_copy(state, target);
  if (!found) throw unknown_document_error(target);
  model::DocumentView view;
  view.document = std::move(*found);
  const auto& document = view.document;
  const bool is_book = document.format == "book";
  if (is_book) {
    auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    view.exists = has_metadata(document.path);
    view.render.engine = "book";
    view.book = book->outline;
    // Where each link of each page leads, as the book's link check found it; the
    // pages with no links are left out, so a book without links has none.
    for (const auto& page : book->outline.pages) {
      if (!page.links->empty()) view.links.emplace(page.id, page.links);
    }
  } else {
    auto text = read_utf8_file(document.path);
    // A file that cannot be read does not fail the view: it is reported as not existing and the
    // format prepares an empty source.
    view.exists = text.has_value();
    view.source = text.value_or("");
    // The stored format id may match none of the known formats; the handler is then picked from
    // the path and the text.
    const format::DiagramFormat* handler = format::format_by_id(state.formats, document.format);
    if (!handler) handler = &format::pick_format(state.formats, document.path, view.source);
    view.outline = handler->prepare(view.source);
    view.render = render_of(handler->render_spec());
  }
  // Statuses are worked out only while their flag is on; the settings are read
  // before the lock.
  std::optional<StatusSettings> status_settings;
  if (with_statuses && wait_conditions_on()) status_settings = read_status_settings();
  {
    auto store = state.lock_store();
    list_threads(state, *store, document, status_settings,
                 [&](const model::Comment& thread) { view.comments.push_back(model::ListedComment{thread, std::nullopt}); }, view.statuses);
    view.handed_back_at = last_handed_back_at(*store, document);
    // Read with the threads: a page lays the events after this cursor over them, and
    // one read after the lock would claim changes the threads above do not hold.
    view.cursor = store->cursor;
  }
  view.url = fmt::format("{}/d/{}", state.server_url(), document.id);
  return view;
}

// Every check that can refuse the path comes before the commit, so a relative path or a missing
// book adds no document. A session created on the way stays, even when a later step throws.
model::DocumentView handle_document_open(ServerState& state, const model::DocumentOpenParams& params) {
  std::filesystem::path given(params.path);
  if (!given.is_absolute()) throw Error(relative_path_message(params.path));
  const auto path = normalize_document_path(given);

  std::optional<std::string> session_id;
  if (params.session) {
    try {
      // The given session is first looked up as an existing one. When that fails, its text becomes
      // the name of a new session working in the folder that holds the path.
      session_id = resolve_session_id(state, *params.session);
    } catch (const Error&) {
      model::SessionCreateParams create;
      create.name = *params.session;
      create.cwd = path.parent_path().string();
      session_id = handle_session_create(state, create).session.id;
    }
  }

  // This is null both when no format was given and when the given one is unknown, so an unknown
  // format falls back to a guess instead of failing.
  const format::DiagramFormat* named =
      params.format ? format::format_by_id(state.formats, *params.format) : nullptr;
  // "book" is tested by name, apart from the diagram formats. A known diagram format wins over the
  // path, so a ".md" file opened with one is treated as a diagram, not as a book.
  const bool book = (params.format && *params.format == "book") || (!named && is_book_path(path));
  std::string id;
  if (book) {
    if (!has_metadata(path)) throw Error(path.string() + " does not exist");
    auto loaded = book::load_book_cached(state.books, path, server_book_inputs(state));
    std::string title = params.title ? *params.title : loaded->outline.title;
    id = commit_document_open(state, path, session_id, std::move(title), "book", std::nullopt);
    try {
      // This step needs the committed id, so it comes after the commit. Its failure is only
      // logged, and the document stays open.
      migrate_pages_table(state, id);
    } catch (const Error& error) {
      log::warn("zenip::server::state", "cannot make pages of [[pages]] in {}: {}", path.string(), error.message());
    }
  } else {
    auto text = read_utf8_file(path);
    const std::string file_title = default_document_title(path);
    if (!text && params.scaffold) {
      // There is no text to judge by yet, so the format is picked from the path alone. The choice
      // is made again below, once the source is known.
      const format::DiagramFormat& maker = named ? *named : format::pick_format(state.formats, path, "");
      auto starting = maker.scaffold(params.kind, params.title ? *params.title : file_title);
      // An existing file that did not read (binary, not UTF-8, unreadable) is never
      // overwritten: the scaffold only creates a file that is not there.
      if (starting && create_file_exclusive(path, *starting)) text = std::move(starting);
    }
    const std::string source = text.value_or("");
    const format::DiagramFormat& handler = named ? *named : format::pick_format(state.formats, path, source);
    auto prepared = handler.prepare(source);
    // The caller's title wins, then the one found in the source, then the file name. For
    // "my-flow.mmd" with neither of the first two, the title is "my flow".
    std::string title = params.title ? *params.title : prepared.title ? *prepared.title : file_title;
    std::optional<std::string> kind = params.kind ? params.kind : prepared.kind;
    // The id stored is that of the handler really used, which can differ from the requested format
    // when that one was unknown.
    id = commit_document_open(state, path, session_id, std::move(title), std::string(handler.id()), std::move(kind));
  }
  // Whoever opened it may write to it as soon as it has the answer: the watcher follows
  // it by then.
  if (state.watch_open_documents) state.watch_open_documents();
  // The view is looked up by id, not by path, because several sessions may each hold a document
  // for this path.
  return document_view(state, id);
}

std::vector<model::DocumentListEntry> handle_document_list(ServerState& state, const model::DocumentListParams& params) {
  std::optional<std::string> session_id;
  if (params.session) session_id = resolve_session_id(state, *params.session);
  // Read before the lock, and once for the whole list, so that all the entries are counted by the
  // same rule.
  const UnreadMode mode = read_unread_mode();
  std::vector<model::DocumentListEntry> entries;
  auto store = state.lock_store();
  for (const auto& document : store->documents) {
    if (document.closed && !params.include_closed) continue;
    // With a session given, documents that belong to no session are left out too.
    if (session_id && document.session_id != session_id) continue;
    model::DocumentListEntry entry{document, 0};
    for (const auto& thread : store->comments) {
      // The thread must belong to this document and not sit only on archived pages, so the count
      // agrees with what a reader can find.
      if (!thread_in_live_pages(document.id, thread)) continue;
      const model::Session* session = nullptr;
      const auto key = unread_count_session_key(thread.session_id);
      for (const auto& candidate : store->sessions) {
        // The test on `session_id` matters because a thread without one has an empty key.
        // `session` stays null for such a thread, and also when the session is no longer in the
        // store.
        if (thread.session_id && candidate.id == key) session = &candidate;
      }
      if (shows_unread_dot(thread, session, mode)) ++entry.unread_comments;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void handle_document_close(ServerState& state, std::string_view target) {
  // The target may be an id or a path, so the lookup below gets both the raw text and its
  // normalized path.
  const auto normalized = normalize_document_path(std::filesystem::path(target));
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // The lookup returns a pointer to const, but it points into the store this commit may change,
    // so the cast only gives back the access already held.
    auto* found = const_cast<model::Document*>(find_document(store.documents, target, normalized));
    if (!found) throw unknown_document_error(target);
    // The document stays in the list with its threads, which is what lets a later reopen find it.
    found->closed = true;
    found->updated_at = server_now();
    changes.push(found->session_id, found->id, model::DocumentClosed{});
  });
}

void handle_document_reopen(ServerState& state, std::string_view target) {
  const auto normalized = normalize_document_path(std::filesystem::path(target));
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto* found = const_cast<model::Document*>(find_document(store.documents, target, normalized));
    if (!found) throw unknown_document_error(target);
    found->closed = false;
    found->updated_at = server_now();
    // The event carries the whole document, while closing sends an empty one, since whoever hears
    // of the reopening needs its data again.
    changes.push(found->session_id, found->id, model::DocumentOpened{*found});
  });
  // Called after the commit has returned, so that the watcher sees the document as open. The hook
  // may be unset, hence the test.
  if (state.watch_open_documents) state.watch_open_documents();
}

namespace {

// The document with exactly that id (no path lookup), or "unknown document `x`".
model::Document& document_by_id(Store& store, std::string_view id) {
  // The returned reference points into the store's list, so it must not be kept beyond the commit
  // that asked for it.
  for (auto& document : store.documents) {
    if (document.id == id) return document;
  }
  throw unknown_document_error(id);
}

}  // namespace

// Keeps one entry per page and pushes no event, so other clients are not told of the change.
void handle_document_folds(ServerState& state, std::string_view target, const std::string& page,
                           model::PageFolds folds) {
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto& document = document_by_id(store, target);
    auto held = document.folds.find(page);
    if (held != document.folds.end() && held->second == folds) {
      changes.skip_save = true;  // as it was: nothing to save
      return;
    }
    // Empty folds remove the page's entry instead of storing an empty one, so the map holds only
    // pages with something folded.
    if (folds.empty()) {
      if (held != document.folds.end()) document.folds.erase(held);
    } else {
      document.folds.insert_or_assign(page, std::move(folds));
    }
  });
}

// Replaces the reading place whole, without an event. The value is not compared with the one held,
// so unlike with folds a repeated place is not skipped.
void handle_document_reading(ServerState& state, std::string_view target, model::Reading reading) {
  commit_state_events(state, [&](Store& store, ChangeList&) { document_by_id(store, target).reading = std::move(reading); });
}

}  // namespace zenip::server
