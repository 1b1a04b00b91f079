// Reading conversations as a whole: the listing with its filters, the human's read
// marks, and the review notes of one document, a session or the whole server.
#include "server/sessions/agent_states.hpp"
#include "server/conversations/listing.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "book/book.hpp"
#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "model/events/event_comment.hpp"
#include "server/attachments/attachments.hpp"
#include "server/state/clock.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"
#include "server/state/threads_by_id.hpp"
#include "server/sessions/sessions.hpp"
#include "server/threads/thread_store.hpp"

namespace zenip::server {
namespace {

// Open always, resolved when asked for, pending never.
bool status_listed(const model::Comment& thread, bool include_resolved) {
  switch (thread.status) {
    case model::CommentStatus::open:
      return true;
    case model::CommentStatus::resolved:
      return include_resolved;
    case model::CommentStatus::pending:
      return false;
  }
  // Reached only when the status holds none of the three values above; such a thread is left out.
  return false;
}

// "2026-12-17 09:05 UTC".
std::string export_minute(time::Timestamp t) {
  // Division rounds toward zero, so a time before 1970 leaves a negative rest. The step below
  // moves it into the day before: -60 seconds gives day 0 and rest -60, then day -1 and rest
  // 86340, written as 1969-12-31 23:59. Without it the hour and minute would come out negative.
  std::int64_t days = t.seconds / 86400;
  std::int64_t rest = t.seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  const time::CivilDate date = time::civil_from_days(days);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02} UTC", date.year, date.month, date.day, rest / 3600,
                     rest % 3600 / 60);
}

// The page must match exactly; a thread whose context holds no page entry matches no page.
bool names_page(const model::Comment& thread, std::string_view page) {
  return std::any_of(thread.context.begin(), thread.context.end(), [&](const model::ContextEntry& entry) {
    const auto* named = std::get_if<model::ContextPage>(&entry);
    return named && named->page == page;
  });
}

// Turns what the caller gave into the document's own id, which the threads are compared with, and
// throws when no document is found. It works on a copy, and the lookup takes the state lock
// itself, so call it before taking that lock.
std::string found_document_id(ServerState& state, std::string_view target) {
  auto document = find_document_copy(state, target);
  if (!document) throw unknown_document_error(target);
  return document->id;
}

// Keeps the order of the context and any repeats, so a page entered twice counts as two in the
// callers' size checks.
std::vector<std::string> context_pages(const model::Comment& thread) {
  std::vector<std::string> pages;
  for (const auto& entry : thread.context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) pages.push_back(page->page);
  }
  return pages;
}

// Pages win over diagrams: a thread with one page and one diagram reads "page intro". Without
// pages only the first diagram is named, and with neither the text is "the whole book".
std::string describe_thread_place(const model::Comment& thread) {
  std::vector<std::string> pages = context_pages(thread);
  if (pages.size() == 1) return "page " + pages.front();
  if (pages.size() > 1) return "pages " + fmt::format("{}", fmt::join(pages, ", "));
  for (const auto& entry : thread.context) {
    if (const auto* diagram = std::get_if<model::ContextDiagram>(&entry)) return "diagram " + diagram->diagram;
  }
  return "the whole book";
}

// Adds the page's title when there is a book and the thread names exactly one page that the book
// has, as in "Getting started (`intro`)". In the other cases, a null book among them, it falls
// back to the plain wording, "page intro".
std::string export_place(const model::Comment& thread, const book::Book* book) {
  std::vector<std::string> pages = context_pages(thread);
  if (book != nullptr && pages.size() == 1) {
    if (const model::PageEntry* page = book_page_entry(*book, pages.front())) {
      return fmt::format("{} (`{}`)", page->title, pages.front());
    }
  }
  return describe_thread_place(thread);
}

// One message of the notes, used for a thread's first message and its replies alike. The body is
// trimmed so that blank lines at its ends don't add to the spacing written here.
std::string export_message(model::Author author, const std::optional<model::AgentIdentity>& agent,
                           std::string_view body, const std::vector<model::Attachment>& attachments,
                           const std::vector<model::Reference>& refs) {
  return fmt::format("**{}:** {}{}\n\n{}", export_author_label(author, agent), text::trim(body),
                     attachment_export_lines(attachments), quote_references(refs));
}

// Copies the matching threads under the lock, then loads the book and builds the text from the
// copies with the lock released. `count` is added to and not reset, so one counter can run over
// several documents.
std::string export_document(ServerState& state, const model::Document& document, bool include_resolved,
                            std::uint64_t& count) {
  std::vector<model::Comment> threads;
  {
    auto store = state.lock_store();
    for (const auto& thread : store->comments) {
      if (thread_in_live_pages(document.id, thread) && status_listed(thread, include_resolved)) {
        threads.push_back(thread);
      }
    }
  }
  std::shared_ptr<const book::Book> book;
  if (document.format == "book") {
    try {
      // A book that fails to load with an Error doesn't fail the export: `book` stays null and
      // places are written without titles.
      book = state.books.load(document.path, server_book_inputs(state));
    } catch (const Error& error) {
      log::debug("zenip::export", "the export of {} goes without page titles: {}", document.id, error.message());
    }
  }
  // The filter above lets through only open and resolved threads, so whatever isn't open is
  // resolved. The counts cover the picked threads: 5 picked with 3 open gives "3 open, 2
  // resolved", and without `include_resolved` the second number is 0.
  const auto open = static_cast<std::size_t>(std::count_if(threads.begin(), threads.end(), [](const auto& t) {
    return t.status == model::CommentStatus::open;
  }));
  std::string out = fmt::format("# Review notes: {}\n\n`{}` · {} open, {} resolved · exported {}\n\n", document.title,
                                document.path.string(), open, threads.size() - open,
                                export_minute(server_now()));
  // A document without matching threads still gets its heading, and `count` stays as it was.
  if (threads.empty()) return out + "No threads.\n\n";
  // Oldest first; threads created at the same time keep the store's order, so repeated exports
  // list them alike.
  std::stable_sort(threads.begin(), threads.end(),
                   [](const auto& a, const auto& b) { return a.created_at < b.created_at; });
  for (const auto& thread : threads) {
    out += fmt::format("## {} · {} · {}\n\nAbout {}.\n\n", thread.id,
                       thread.status == model::CommentStatus::open ? "open" : "resolved",
                       export_thread_name(thread), export_place(thread, book.get()));
    out += export_message(thread.author, thread.agent, thread.body, thread.attachments, thread.refs);
    for (const auto& reply : thread.replies) {
      out += export_message(reply.author, reply.agent, reply.body, reply.attachments, reply.refs);
    }
    // Counts threads; their replies are not counted.
    ++count;
  }
  return out;
}


// The human read threads: the agents of their sessions may be done now.
void refresh_agents_of_seen_threads(Store& store, ChangeList& changes, const std::vector<model::Seen>& seen,
                                    time::Timestamp now) {
  // Each marked thread found by id in one pass: a search per mark cost, for a whole
  // document read at once, its threads times the store's.
  ThreadsById marked;
  // The ids wanted have to be registered before the pass over the store that looks for them.
  for (const auto& mark : seen) marked.want(mark.comment);
  marked.find_in(store.comments);
  std::vector<std::string> sessions;
  for (const auto& mark : seen) {
    const model::Comment* thread = marked.find(mark.comment);
    if (thread == nullptr || !thread->session_id) continue;
    // Several marked threads can share a session, and each session is refreshed once: threads of
    // sessions A, B and A give A, B.
    if (std::find(sessions.begin(), sessions.end(), *thread->session_id) == sessions.end()) {
      sessions.push_back(*thread->session_id);
    }
  }
  for (const auto& id : sessions) refresh_agents_of_session(store, changes, id, now);
}

}  // namespace

namespace {

// The threads `comment.list` answers with, in the store's order, each given to `take`.
// Under the state lock.
template <class Take>
void each_listed_thread(const Store& store, const model::CommentListParams& params,
                        const std::optional<std::string>& session_id, const std::optional<std::string>& document_id,
                        Take&& take) {
  // The session index is built only for a listing filtered by agent. The filter below tests
  // `for_agent` before it dereferences the index; keep the two conditions the same.
  std::optional<SessionsById> sessions;
  if (params.for_agent) sessions.emplace(store.sessions);
  for (const auto& thread : store.comments) {
    if (!status_listed(thread, params.include_resolved) || thread_is_archive_only(thread)) continue;
    // A thread without a session also differs from the given id, so a session filter leaves it
    // out.
    if (session_id && thread.session_id != session_id) continue;
    if (document_id && thread.document_id != *document_id) continue;
    if (params.page && !names_page(thread, *params.page)) continue;
    if (params.for_agent && !thread_is_for_agent(params.for_agent, *sessions, thread)) continue;
    take(thread);
  }
}

}  // namespace

// Session and document are resolved before the lock is taken, because the lookups take it
// themselves. The array is put together by hand: a comma goes before each thread but the first,
// and no match gives "[]".
std::string comment_list_text(ServerState& state, const model::CommentListParams& params) {
  std::optional<std::string> session_id;
  if (params.session) session_id = resolve_session_id(state, *params.session);
  std::optional<std::string> document_id;
  if (params.document) document_id = found_document_id(state, *params.document);
  std::string text = "[";
  bool first = true;
  try {
    auto store = state.lock_store();
    each_listed_thread(*store, params, session_id, document_id, [&](const model::Comment& thread) {
      if (!first) text += ',';
      first = false;
      record::write_compact(text, thread);
    });
  } catch (const Error& error) {
    // An Error raised while the threads are written is reported as "internal" with its message
    // kept. The lookups stand outside the try, so an unknown document keeps its own error.
    throw Error::from_body({"internal", error.message()});
  }
  text += ']';
  return text;
}

// With a document given, its threads are selected and `comments` is not looked at. Otherwise
// threads are selected by id, and an id that matches none is passed over without an error.
std::vector<model::Seen> handle_comment_seen(ServerState& state, const model::CommentSeenParams& params) {
  std::optional<std::string> document_id;
  if (params.document) document_id = found_document_id(state, *params.document);
  const time::Timestamp now = server_now();
  // A mark never lies ahead of the server's clock: at time 90, an `until` of 100 gives 90 and one
  // of 50 gives 50.
  const time::Timestamp seen_time = params.until && *params.until < now ? *params.until : now;
  std::vector<model::Seen> changed = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    std::vector<model::Seen> seen;
    for (auto& thread : store.comments) {
      const bool selected =
          document_id ? thread.document_id == *document_id
                      : std::find(params.comments.begin(), params.comments.end(), thread.id) != params.comments.end();
      // Marks only move forward. A thread seen at 80 is skipped for a mark at 50 or 80, so a
      // repeated request changes nothing and reports nothing.
      if (!selected || (thread.seen_at && *thread.seen_at >= seen_time)) continue;
      thread.seen_at = seen_time;
      changes.thread_changed(thread.id);
      seen.push_back({thread.id, seen_time});
    }
    // The read marks reach the pages at once, after the save, and never enter the log.
    if (seen.empty()) {
      changes.skip_save = true;
    } else {
      // No single session is given with the event, since the marked threads may belong to several.
      // The agents are refreshed after the loop has set the marks, in the same commit.
      changes.push(std::nullopt, document_id, model::CommentsSeen{seen});
      refresh_agents_of_seen_threads(store, changes, seen, now);
    }
    return seen;
  });
  return changed;
}

// A named document is exported alone, with neither the session filter nor the test for closed
// documents applied to it. Without one, the documents that aren't closed are taken, narrowed to
// the session if given. They are copied, so the lock is free again when `export_document` takes
// it.
model::ExportResult handle_comment_export(ServerState& state, const model::ExportParams& params) {
  std::optional<std::string> session_id;
  if (params.session) session_id = resolve_session_id(state, *params.session);
  std::vector<model::Document> documents;
  if (params.document) {
    auto document = find_document_copy(state, *params.document);
    if (!document) throw unknown_document_error(*params.document);
    documents.push_back(std::move(*document));
  } else {
    auto store = state.lock_store();
    for (const auto& document : store->documents) {
      if (!document.closed && (!session_id || document.session_id == session_id)) documents.push_back(document);
    }
  }
  model::ExportResult result;
  for (const auto& document : documents) {
    // Each call appends its notes in the order of `documents` and adds its threads to the shared
    // total.
    result.markdown += export_document(state, document, params.include_resolved, result.threads);
  }
  return result;
}

}  // namespace zenip::server
