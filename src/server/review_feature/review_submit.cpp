/*
 * Submits a page's pending comments by folding them into the review's single conversation and
 * announcing the result to the agent. Checks, the head commit and the addressees are settled
 * first; then one commit rewrites the stored comments and pushes the events together. The page's
 * properties are written last, because the conversation's id is known just after the commit, and a
 * failure there becomes a hint instead of an error.
 */
#include "server/review_feature/review_submit.hpp"

#include <algorithm>

#include "core/error.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "server/conversations/addressees.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/conversations/thread_changes.hpp"
#include "server/threads/thread_store.hpp"
#include "server/review_feature/reviews.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// These words end up in the message body, where the agent's push text looks for them again to
// strip the heading, so both spellings have to stay the same.
std::string_view verdict_name(model::Verdict verdict) {
  switch (verdict) {
    case model::Verdict::comment: return "Comment";
    case model::Verdict::approve: return "Approve";
    case model::Verdict::request_changes: return "Request changes";
  }
  return "Comment";
}

// The verdict and trimmed summary as one message: approve with " Fine " gives "**Approve.** Fine",
// approve alone gives "**Approve.**". Without either the text is empty, which the submission reads
// as having nothing to open with.
std::string intro_text(const model::SubmitParams& params) {
  const std::string summary(text::trim(params.summary));
  if (!params.verdict) return summary;
  const std::string name(verdict_name(*params.verdict));
  return summary.empty() ? "**" + name + ".**" : "**" + name + ".** " + summary;
}

bool names_page_exactly(const model::Comment& thread, std::string_view page) {
  return std::any_of(thread.context.begin(), thread.context.end(), [&](const model::ContextEntry& entry) {
    const auto* named = std::get_if<model::ContextPage>(&entry);
    return named && named->page == page;
  });
}

// A pending comment of the page that this submission takes.
bool taken(const model::Comment& thread, const std::string& document_id, const model::SubmitParams& params) {
  if (thread.document_id != document_id || thread.status != model::CommentStatus::pending) return false;
  if (!names_page_exactly(thread, params.page)) return false;
  // Without `only`, every pending comment of the page is taken; with it, just the listed ids are,
  // so an empty list takes none.
  return !params.only || std::find(params.only->begin(), params.only->end(), thread.id) != params.only->end();
}

model::Reply make_user_reply(std::string id, std::string body, time::Timestamp at, std::vector<std::string> to) {
  model::Reply reply;
  reply.id = std::move(id);
  reply.author = model::Author::user;
  reply.body = std::move(body);
  reply.created_at = at;
  reply.to = std::move(to);
  return reply;
}

// Moves the reply's reference numbers behind those the thread already uses. If the thread's next
// mark is 4, the shift is 3 and the reply's marks 1 and 2 become 4 and 5. The number is read again
// for each reply, so replies have to be appended one after another.
void append_shifted(model::Comment& thread, model::Reply reply) {
  const auto shift = next_mark_number(thread) - 1;
  for (auto& reference : reply.refs) reference.n += shift;
  thread.replies.push_back(std::move(reply));
}

}  // namespace

model::CommentResult handle_review_submit_page(ServerState& state, const model::SubmitParams& params) {
  const auto found = review_of_page(state, params.document, params.page);
  if (found.review.kind == ReviewKind::pull) {
    throw Error(params.page + " reviews a pull request; its verdict is given on GitHub");
  }
  const auto document = find_document_copy(state, found.document_id);
  if (!document) throw Error("unknown document `" + found.document_id + "`");
  std::optional<std::string> head;
  try {
    head = review_head_commit(*state.features().git_choice.current(), found.review);
  } catch (const Error&) {
    // Unknown head: the event has none and `Reviewed` stays.
  }
  const auto intro = intro_text(params);
  // The lambda confines the store's lock to the count; it is released before the lookups and the
  // commit that follow.
  const auto count = [&] {
    auto store = state.lock_store();
    return std::count_if(store->comments.begin(), store->comments.end(),
                         [&](const model::Comment& thread) { return taken(thread, document->id, params); });
  }();
  const std::string nothing = params.page + " has no comments waiting to be sent";
  if (count == 0 && intro.empty()) throw Error(nothing);
  std::optional<model::Comment> conversation;
  if (found.review.conversation) conversation = comment_by_id(state, *found.review.conversation);
  // A conversation that is still pending has not been sent and may be one of the comments being
  // taken, so a new conversation is made instead.
  if (conversation && conversation->status == model::CommentStatus::pending) conversation.reset();
  std::vector<std::string> to;
  if (conversation) to = thread_addressee(*conversation);
  // The conversation's addressee goes first; the rules for a new message decide when there is no
  // conversation or it names nobody.
  if (to.empty()) {
    to = resolve_message_addressees(state, document->session_id, false, std::nullopt, std::nullopt, {}, std::nullopt, intro).to;
  }
  const std::string title = "Review " + found.review.branch.value_or("HEAD");
  const auto now = server_now();

  model::Comment thread = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    std::vector<model::Comment> pending;
    std::vector<model::Comment> kept;
    // Sorted anew inside the commit, because comments may have changed since the count above.
    for (auto& stored : store.comments) (taken(stored, document->id, params) ? pending : kept).push_back(stored);
    // Points into `kept`, so nothing may be added to `kept` while this is set; a reallocation
    // would leave it dangling.
    model::Comment* existing = nullptr;
    if (conversation) {
      for (auto& stored : kept) {
        if (stored.id == conversation->id) existing = &stored;
      }
    }
    // With no conversation to join and no intro to open one, the first pending comment becomes the
    // new conversation's body and the rest become its replies.
    std::optional<model::Comment> first;
    if (!existing && intro.empty()) {
      if (pending.empty()) throw Error(nothing);
      first = std::move(pending.front());
      pending.erase(pending.begin());
    }
    // Ids are drawn from a copy that is stored back further down. With the reply counter at 7, a
    // summary gets r8 and two comments get r9 and r10.
    auto counters = store.counters;
    std::optional<model::Reply> summary;
    if (existing && !intro.empty()) summary = make_user_reply("r" + std::to_string(++counters.reply), intro, now, to);
    std::vector<std::string> messages;
    std::map<std::string, std::string> moved;
    std::vector<model::Reply> replies;
    for (auto& comment : pending) {
      auto reply = make_user_reply("r" + std::to_string(++counters.reply), comment.body, now, to);
      reply.attachments = comment.attachments;
      reply.refs = comment.refs;
      messages.push_back(reply.id);
      // Maps the old comment id to its new message id, so that receivers of the event can follow a
      // comment that has ceased to exist on its own.
      moved[comment.id] = reply.id;
      replies.push_back(std::move(reply));
    }
    model::Comment made;
    model::Comment* target = existing;
    if (!existing) {
      made.id = "c" + std::to_string(++counters.comment);
      made.document_id = document->id;
      made.session_id = document->session_id;
      made.context = {model::ContextPage{params.page}};
      made.body = first ? first->body : intro;
      made.title = title;
      made.to = to;
      made.revision = document->revision;
      made.author = model::Author::user;
      made.status = model::CommentStatus::open;
      made.created_at = now;
      made.updated_at = now;
      made.seen_at = now;
      if (first) {
        made.refs = first->refs;
        made.attachments = first->attachments;
        // The opening comment goes to the front, which keeps the messages in the order of the
        // pending comments.
        messages.insert(messages.begin(), made.id);
        moved[first->id] = made.id;
      }
      target = &made;
    } else {
      // The summary is appended before the comments so that it reads as their introduction.
      if (summary) append_shifted(*existing, *summary);
      add_context_page(*existing, params.page);
      existing->updated_at = now;
      existing->seen_at = now;
      // A new submission reopens a resolved conversation, and the time of resolving goes with it.
      if (existing->status == model::CommentStatus::resolved) {
        existing->status = model::CommentStatus::open;
        existing->resolved_at.reset();
      }
    }
    // Has to happen before `made` is copied into `kept`; replies added to it afterwards would not
    // reach the store.
    for (auto& reply : replies) append_shifted(*target, std::move(reply));
    renumber_comment_marks(*target);
    store.counters = counters;
    if (!existing) kept.push_back(made);
    store.comments = std::move(kept);
    // Moving the vector hands over its buffer, so `existing` still points at the same comment, now
    // inside the store. A new conversation was pushed last and is found at the back.
    const auto& result = existing ? *existing : store.comments.back();
    // The old comments are discarded before the conversation holding their text is announced.
    if (first) changes.push(document->session_id, document->id, model::CommentDiscarded{*first});
    for (const auto& comment : pending) changes.push(document->session_id, document->id, model::CommentDiscarded{comment});
    changes.push(document->session_id, document->id, model::CommentUpdated{result});
    model::BranchReviewSubmitted event;
    event.page = params.page;
    event.verdict = params.verdict;
    event.summary = result.id;
    event.messages = messages;
    // Set just for a conversation that existed before; in a new one the intro is the body, which
    // `summary` already leads to.
    if (summary) event.summary_message = summary->id;
    event.head = head;
    event.moved = std::move(moved);
    changes.push(document->session_id, document->id, std::move(event));
    return result;
  });

  model::CommentResult answer{thread, thread_url(state, thread), std::nullopt};
  std::vector<std::string> unwritten;
  // Also true when the page names no conversation yet; a page that already names this one is not
  // written again.
  if (found.review.conversation != thread.id) {
    try {
      write_review_property(state, document->id, params.page, "Conversation", thread.id);
    } catch (const Error& error) {
      unwritten.push_back("Conversation: " + error.message());
    }
  }
  if (head) {
    try {
      write_review_property(state, document->id, params.page, "Reviewed", head->substr(0, 7));
    } catch (const Error& error) {
      unwritten.push_back("Reviewed: " + error.message());
    }
  }
  // Both failures share one hint, joined by "; ".
  if (!unwritten.empty()) {
    std::string hint = "submitted, but the page could not take ";
    for (std::size_t i = 0; i < unwritten.size(); ++i) hint += (i ? "; " : "") + unwritten[i];
    answer.hint = std::move(hint);
  }
  return answer;
}

}  // namespace zenip::server
