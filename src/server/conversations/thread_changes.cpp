// Operations on a whole thread: resolve and reopen, the two switches the human sets,
// favorites, the pages it is about, a new text for a message, its title, and taking
// back a pending one. Each changes under one hold of the state lock and commits.
#include "server/sessions/agent_states.hpp"
#include "server/conversations/thread_changes.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "book/book.hpp"
#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "format/chars.hpp"
#include "model/events/event_comment.hpp"
#include "model/events/event_document.hpp"
#include "model/events/event_session.hpp"
#include "server/state/clock.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"
#include "server/threads/thread_store.hpp"

namespace zenip::server {
namespace {

constexpr std::string_view resolve_at_hint =
    "--at changes nothing: a review's places are not resolved one by one. Say in the conversation what you "
    "changed, and resolve the conversation when the human says the review is done.";

// Changes one thread in one hold of the lock, queues `comment_updated` and answers it.
template <class Change>
model::CommentResult update_thread(ServerState& state, std::string_view thread_id, Change change) {
  // The change, the new time and the event share one hold of the lock. `change` runs first, so the
  // event carries the thread as changed, and the answer is built from a copy after the commit.
  model::Comment copy = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Comment& thread = stored_thread(store, thread_id);
    change(thread);
    thread.updated_at = server_now();
    changes.push(thread.session_id, thread.document_id, model::CommentUpdated{thread});
    return thread;
  });
  return comment_result(state, std::move(copy));
}

std::string joined_title_words(std::string_view title) { return format::collapse_white_space(title); }

std::string_view author_word(model::Author author) { return author == model::Author::user ? "human" : "agent"; }

}  // namespace

model::CommentResult handle_comment_resolve(ServerState& state, std::string_view thread_id, bool resolve) {
  model::Comment copy = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Comment& thread = stored_thread(store, thread_id);
    // Refused in both directions: reopening would otherwise turn a pending thread into an open one
    // without its review being submitted.
    if (thread.status == model::CommentStatus::pending) {
      throw Error(fmt::format("`{}` waits for its review to be submitted; it is neither open nor resolved yet",
                              thread_id));
    }
    const time::Timestamp now = server_now();
    thread.updated_at = now;
    if (resolve) {
      thread.status = model::CommentStatus::resolved;
      thread.resolved_at = now;
      // Done only when resolving; reopening leaves the activities alone and does not bring earlier
      // ones back.
      update_thread_activities(store, changes, thread, std::nullopt);
    } else {
      thread.status = model::CommentStatus::open;
      thread.resolved_at.reset();
    }
    // Sent for reopening too, so a receiver has to read the thread's status to tell which of the
    // two happened.
    changes.push(thread.session_id, thread.document_id, model::CommentResolved{thread});
    refresh_agents_of_session(store, changes, thread.session_id, now);
    return thread;
  });
  return comment_result(state, std::move(copy));
}

model::CommentResult ignore_resolve_at(ServerState& state, std::string_view thread_id) {
  // Only reads: nothing is committed, no event is queued and `updated_at` stays as it was. An
  // unknown id still fails.
  auto thread = comment_by_id(state, thread_id);
  if (!thread) throw unknown_comment_error(thread_id);
  return comment_result(state, std::move(*thread), std::string(resolve_at_hint));
}

model::CommentResult handle_comment_auto_resolve(ServerState& state, std::string_view thread_id, bool on) {
  return update_thread(state, thread_id, [on](model::Comment& thread) { thread.auto_resolve = on; });
}

model::CommentResult handle_comment_check_ins(ServerState& state, std::string_view thread_id, bool on) {
  // The stored flag is the negative of the switch: turning check-ins on stores false.
  return update_thread(state, thread_id, [on](model::Comment& thread) { thread.no_check_ins = !on; });
}

model::CommentResult handle_comment_favorite(ServerState& state, std::string_view thread_id, bool favorite) {
  // Favorites are kept on the document, not on the thread, as the id behind a "#": thread `x7` is
  // the entry `#x7`. `handle_comment_discard` builds the same key to remove it, so the two must
  // agree.
  const std::string key = fmt::format("#{}", thread_id);
  model::Comment copy = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // A copy is enough, because only the document changes; the thread's `updated_at` is not moved
    // by a favorite.
    model::Comment thread = stored_thread(store, thread_id);
    model::Document* document = document_in_store(store, thread.document_id);
    if (document == nullptr) throw unknown_document_error(thread.document_id);
    auto& favorites = document->favorites;
    const bool present = std::find(favorites.begin(), favorites.end(), key) != favorites.end();
    if (favorite && !present) {
      favorites.push_back(key);
    } else if (!favorite && present) {
      std::erase(favorites, key);
    } else {
      // The list already has the wanted state, as when a favorite is set twice. Saving is skipped
      // and no event is queued, and the caller still gets the thread.
      changes.skip_save = true;
      return thread;
    }
    changes.push(document->session_id, document->id, model::DocumentChanged{*document});
    return thread;
  });
  return comment_result(state, std::move(copy));
}

model::CommentResult handle_comment_context(ServerState& state, const model::CommentContextParams& params) {
  // The document is copied so that the book can be loaded without the lock. The optional stays
  // empty for an unknown thread and for a thread whose document is not found, and both fail with
  // the same error.
  std::optional<model::Document> document;
  {
    auto store = state.lock_store();
    const model::Comment* thread = thread_in_store(*store, params.comment);
    if (thread != nullptr) {
      const model::Document* found = find_document(store->documents, thread->document_id, thread->document_id);
      if (found != nullptr) document = *found;
    }
  }
  if (!document) throw unknown_comment_error(params.comment);
  if (document->format == "book") {
    auto book = state.books.load(document->path, server_book_inputs(state));
    // Every page to add is checked before anything changes, so one wrong name refuses the whole
    // request. Pages to remove are not checked; one that is not in the context is simply not
    // found.
    for (const auto& page : params.add) {
      if (book_page_entry(*book, page) == nullptr) throw Error(fmt::format("the book has no page `{}`", page));
    }
  } else if (!params.add.empty()) {
    throw Error("a diagram has no pages to add");
  }
  return update_thread(state, params.comment, [&](model::Comment& thread) {
    // Adding comes before removing, so a page in both lists ends up removed: adding `a` and `b`
    // while removing `b` leaves `a`. Context entries that are not pages are kept.
    for (const auto& page : params.add) add_context_page(thread, page);
    std::erase_if(thread.context, [&](const model::ContextEntry& entry) {
      const auto* page = std::get_if<model::ContextPage>(&entry);
      return page && std::find(params.remove.begin(), params.remove.end(), page->page) != params.remove.end();
    });
    // Cleared on every call, even when both lists are empty.
    thread.open_page.reset();
  });
}

model::CommentResult handle_comment_edit(ServerState& state, const model::CommentEditParams& params) {
  std::string body(text::trim(params.body));
  if (body.empty()) throw Error("the new text is empty");
  if (params.author == model::Author::agent) check_message_questions_blocks(body);
  std::optional<std::string> notice;
  model::Comment copy = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Comment& thread = stored_thread(store, params.comment);
    const time::Timestamp now = server_now();
    // The three pointers start at the thread's first message and are moved together to a reply
    // when one is named, so the author check and the write below serve both cases. They point into
    // the thread and hold only while its replies are not added to or removed.
    model::Author* author = &thread.author;
    std::string* text = &thread.body;
    std::optional<time::Timestamp>* edited = &thread.edited_at;
    if (params.reply) {
      auto reply = std::find_if(thread.replies.begin(), thread.replies.end(),
                                [&](const model::Reply& r) { return r.id == *params.reply; });
      if (reply == thread.replies.end()) throw no_reply_error(thread.id, *params.reply);
      author = &reply->author;
      text = &reply->body;
      edited = &reply->edited_at;
    }
    // Stands before the first write, so a refused edit leaves the text and its edit time alone.
    if (*author != params.author) {
      throw Error(fmt::format("only its author changes a message; this one is by the {}", author_word(*author)));
    }
    *text = std::move(body);
    *edited = now;
    renumber_comment_marks(thread);
    // Only an agent's edit of a reply can bring back a notice. The reply is looked up again by id
    // after the renumbering; it is sure to be there, since the first lookup would have thrown.
    if (params.reply && params.author == model::Author::agent) {
      auto& edited_reply = *std::find_if(thread.replies.begin(), thread.replies.end(),
                                         [&](const model::Reply& r) { return r.id == *params.reply; });
      notice = number_reply_marks(edited_reply);
    }
    thread.updated_at = now;
    changes.push(thread.session_id, thread.document_id, model::CommentUpdated{thread});
    return thread;
  });
  return comment_result(state, std::move(copy), std::move(notice));
}

model::CommentResult handle_comment_title(ServerState& state, std::string_view thread_id,
                                   const std::optional<std::string>& title) {
  // Stays empty when no title is given or when the given one joins to nothing, and an empty value
  // clears the thread's title.
  std::optional<std::string> words;
  if (title) {
    std::string joined = joined_title_words(*title);
    if (!joined.empty()) words = std::move(joined);
  }
  return update_thread(state, thread_id, [&](model::Comment& thread) { thread.title = words; });
}

model::Comment handle_comment_discard(ServerState& state, std::string_view thread_id) {
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Comment& stored = stored_thread(store, thread_id);
    if (stored.status != model::CommentStatus::pending) {
      throw Error(fmt::format(
          "`{}` went out already; only a comment of a review not submitted yet is taken back", thread_id));
    }
    // The thread is moved out first because it is still needed for the event and the answer. The
    // erase then compares addresses, not ids, since the element left behind no longer has a
    // dependable id. `stored` must not be used after it.
    model::Comment thread = std::move(stored);
    std::erase_if(store.comments, [&](const model::Comment& c) { return &c == &stored; });
    const std::string key = "#" + thread.id;
    // A missing document does not stop the discard, unlike in `handle_comment_favorite`. The
    // document's event is queued only when a favorite was really dropped, so that no entry is left
    // naming a thread that is gone.
    if (model::Document* document = document_in_store(store, thread.document_id)) {
      if (std::find(document->favorites.begin(), document->favorites.end(), key) != document->favorites.end()) {
        std::erase(document->favorites, key);
        changes.push(document->session_id, document->id, model::DocumentChanged{*document});
      }
    }
    changes.push(thread.session_id, thread.document_id, model::CommentDiscarded{thread});
    return thread;
  });
}

}  // namespace zenip::server
