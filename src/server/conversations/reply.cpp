// Answering in a conversation: the human's answer from the pages, an agent's from the
// command line with what it is doing now (working on it, waiting for something). The
// reply is checked with the lock released between lookups and stored in one commit
// that finds the thread again by id.
#include "server/sessions/agent_states.hpp"
#include "server/conversations/reply.hpp"

#include "server/conversations/mark_numbers.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/text.hpp"
#include "core/error.hpp"
#include "model/events/event_comment.hpp"
#include "server/conversations/addressees.hpp"
#include "server/state/clock.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/documents/embeds.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/conversations/message_parts.hpp"
#include "server/conversations/review_lines.hpp"
#include "server/state/server_state.hpp"
#include "server/threads/thread_store.hpp"
#include "server/persist/ids.hpp"
#include "server/waits_feature/conditions.hpp"
#include "server/statuses/wait_flag.hpp"
#include "waits/wait_texts.hpp"

namespace zenip::server {
namespace {

constexpr std::string_view at_gone_hint =
    "--at is gone: the answer stands in the conversation. Point at the lines with --file and --lines.";

// Gives a reply that names no page the first page of the thread's context to be read against.
// Other kinds of entry are passed over, and without a page entry the result is empty.
std::optional<std::string> first_context_page(const model::Comment& thread) {
  for (const auto& entry : thread.context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) return page->page;
  }
  return std::nullopt;
}

bool marks_picture(const model::Reference& ref) {
  const auto* block = std::get_if<model::AnchorBlock>(&ref.anchor);
  return block != nullptr && !block->regions.empty();
}

// The reference of the picture new marks go on: the first that carries marks, else
// the thread's first block reference.
std::optional<model::Reference> marked_picture(const model::Comment& thread) {
  // Marks win over position: when the thread's own block reference has no regions but one in its
  // second reply has, the reply's is returned. Unmarked blocks in replies are never chosen, not
  // even as the fallback.
  for (const auto& ref : thread.refs) {
    if (marks_picture(ref)) return ref;
  }
  for (const auto& reply : thread.replies) {
    for (const auto& ref : reply.refs) {
      if (marks_picture(ref)) return ref;
    }
  }
  for (const auto& ref : thread.refs) {
    if (std::holds_alternative<model::AnchorBlock>(ref.anchor)) return ref;
  }
  return std::nullopt;
}

struct PreparedReply {
  model::Reply reply;
  std::vector<std::string> embedded_pages;  // pages the reply's embed blocks show
  std::optional<model::Activity> activity;  // an agent's reply: what it does now
};

// Numbers the new references after the thread's and adds the pages they name.
void place_references(model::Comment& thread, model::Reply& reply) {
  // Runs before the reply joins the thread, so the next number comes from the earlier messages
  // alone. With a next number of 4 the shift is 3, and references that arrive as 1 and 2 become 4
  // and 5.
  const std::uint32_t shift = next_mark_number(thread) - 1;
  for (auto& ref : reply.refs) {
    ref.n += shift;
    for (const auto& page : reference_pages(ref)) {
      add_context_page(thread, page);
      // The page now stands in the context, so it is no longer kept as the open page as well.
      if (thread.open_page == page) thread.open_page.reset();
    }
  }
}

model::Comment commit_comment_reply(ServerState& state, const std::string& thread_id, PreparedReply prepared,
                                    std::optional<std::string>& notice) {
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Reply& reply = prepared.reply;
    reply.id = persist::mint_id(store.counters, persist::IdKind::reply);
    const time::Timestamp now = server_now();
    reply.created_at = now;
    // The lock was free while the reply was prepared, so the thread may have changed or gone
    // since. The copy that was checked is never written back.
    model::Comment* found = thread_in_store(store, thread_id);
    if (found == nullptr) throw unknown_comment_error(thread_id);
    model::Comment& thread = *found;
    for (const auto& page : prepared.embedded_pages) add_context_page(thread, page);
    // The count is taken before this reply is added: at 1 no notice is written, at 2 one is. The
    // reply itself is still stored, with its addressees.
    if (reply.author == model::Author::agent && !reply.to.empty() && agent_relay_count(thread) > 1) {
      model::Notice notice;
      notice.kind = model::NoticeKind::withheld;
      notice.agent = reply.collaborator.value_or("");
      notice.message = reply.id;
      notice.at = now;
      thread.notices.push_back(std::move(notice));
    }
    place_references(thread, reply);
    // Stores a copy. What the numbering calls below change is seen only through
    // `thread.replies.back()`, which is why the activity's note and the event read from there and
    // not from `reply`.
    thread.replies.push_back(reply);
    // Of the replies before, only those whose marks were renumbered change: the journal
    // writes those and the new one, not the conversation.
    changes.replies_changed(thread.id, renumber_comment_marks(thread));
    notice = number_reply_marks(thread.replies.back());
    thread.updated_at = now;
    // A human's answer marks the thread as seen and reopens it when it was resolved; the agent's
    // branch sets neither field itself. Reopening is announced with the same event type as
    // resolving, queued ahead of the reply's own event.
    if (reply.author == model::Author::user) {
      thread.seen_at = now;
      if (thread.status == model::CommentStatus::resolved) {
        thread.status = model::CommentStatus::open;
        thread.resolved_at.reset();
        changes.push(thread.session_id, thread.document_id, model::CommentResolved{thread});
      }
    } else {
      // The start time and the note are filled in here because the commit time and the text after
      // numbering are not known earlier.
      if (prepared.activity) {
        prepared.activity->since = now;
        prepared.activity->note = thread.replies.back().body;
      }
      record_reply_activity(store, changes, thread, reply.agent.value_or(model::AgentIdentity{}),
                            std::move(prepared.activity));
    }
    changes.push(thread.session_id, thread.document_id, model::CommentReplied{thread, thread.replies.back()});
    refresh_agents_of_session(store, changes, thread.session_id, now);
    return thread;
  });
}

}  // namespace

// Builds the reply in the order its parts depend on each other: references and embeds first, then
// the body that takes in the embeds' text, then the addressees, which need that body, and the wait
// conditions, which need the writer and the references. The checks made here throw before the
// commit touches the thread.
model::CommentResult handle_comment_reply(ServerState& state, const model::CommentReplyParams& params,
                                          bool for_github) {
  const bool agent_author = params.author == model::Author::agent;
  PreparedReply prepared;
  model::Reply& reply = prepared.reply;
  reply.author = params.author;
  reply.github = for_github;
  std::string body(text::trim(params.body));
  reply.attachments = message_attachments(state, params.attachments);

  std::optional<model::Comment> thread;
  {
    // The copy lets everything below run without the lock. A missing thread is reported after this
    // block, through the empty optional.
    auto store = state.lock_store();
    if (const model::Comment* found = thread_in_store(*store, params.comment)) {
      if (thread_is_archive_only(*found)) throw Error("the thread is on an archived page and takes no replies");
      thread = *found;
    }
  }
  if (!thread) throw unknown_comment_error(params.comment);
  if (thread->status == model::CommentStatus::pending) {
    throw Error(fmt::format("`{}` waits for its review to be submitted and takes no replies yet", thread->id));
  }
  auto document = find_document_copy(state, thread->document_id);
  if (!document) throw unknown_document_error(thread->document_id);

  MessageTargets targets;
  // Regions go on a picture the conversation already shows, so a thread without any block
  // reference refuses them.
  if (!params.regions.empty()) {
    targets.picture = marked_picture(*thread);
    if (!targets.picture) throw no_picture_for_marks_error(thread->id);
    targets.regions = params.regions;
    targets.marked = params.marked;
  }
  targets.anchor = params.anchor.value_or(model::AnchorDocument{});
  targets.page = params.page ? params.page : first_context_page(*thread);
  targets.diagram = params.diagram;
  targets.file = params.file;
  targets.root = params.root;
  targets.excerpt = params.excerpt;
  targets.from_flags = !params.file && params.anchor.has_value();
  targets.refs = params.refs;
  reply.refs = message_references(state, *document, agent_author, targets);

  EmbedText embedded = embed_block_text(state, *document, params.embeds, agent_author);
  reply.body = message_body(body, embedded.text);
  prepared.embedded_pages = std::move(embedded.pages);
  // Tested after the embeds are joined in, so a reply of only an embed's text, an attachment or a
  // reference is accepted, while white space alone is not.
  if (reply.body.empty() && reply.attachments.empty() && reply.refs.empty()) throw Error("reply body is empty");
  if (agent_author) check_agent_text(state, *document, reply.body);
  reply.suggestions = check_suggestions(agent_author, params.suggestions);

  MessageAddressees addressees = resolve_message_addressees(state, thread->session_id, agent_author, params.agent,
                                                            params.as, params.to, params.reply_to, reply.body);
  ReplyWaitRequest wait_request;
  wait_request.agent_author = agent_author;
  wait_request.waiting = params.waiting;
  wait_request.until = params.until;
  // Points at a local of this function, as `refs` does below, so both must stay in place until
  // `reply_wait_conditions` returns.
  wait_request.document = &*document;
  wait_request.session_id = thread->session_id;
  wait_request.thread = thread->id;
  wait_request.collaborator = addressees.writer;
  if (addressees.identity) wait_request.working_folder = addressees.identity->cwd;
  if (!wait_request.working_folder && params.agent) wait_request.working_folder = params.agent->cwd;
  wait_request.refs = &reply.refs;
  ReplyWaits waits = reply_wait_conditions(state, wait_request);

  std::optional<std::string> waiting;
  if (params.waiting && !text::is_blank(*params.waiting)) waiting = std::string(text::trim(*params.waiting));
  reply.until = waits.conditions;
  if (!waiting) waiting = waits::waiting_for_text(reply.until);
  // Waiting implies working: an agent that gives only conditions counts as working once they yield
  // a waiting text. A human's reply never does, so its `waiting`, `waiting_for` and `within` stay
  // unset.
  reply.working = agent_author && (params.working || waiting.has_value());
  if (reply.working) {
    reply.waiting = waiting;
    // Kept only beside a text the agent wrote, not beside one made from the conditions.
    if (waiting && params.waiting && !text::is_blank(*params.waiting)) reply.waiting_for = params.waiting_for;
    if (!reply.until.empty()) reply.within = params.within;
  }
  std::optional<std::string> wait_note;
  if (agent_author && wait_conditions_on()) {
    wait_note = waits::wait_notice(waits::WaitRecord{reply.until, waits.undeclared, waits.waiting,
                                                     params.waiting_for.has_value()});
  }
  reply.agent = addressees.identity;
  reply.collaborator = addressees.writer;
  if (!for_github) {
    reply.to = std::move(addressees.to);
    reply.reply_to = std::move(addressees.reply_to);
  }
  if (agent_author && reply.working) {
    model::Activity activity;
    activity.document_id = thread->document_id;
    activity.comment = thread->id;
    activity.agent = reply.agent.value_or(model::AgentIdentity{});
    activity.status = activity.agent.status;
    activity.collaborator = reply.collaborator;
    prepared.activity = std::move(activity);
  }

  std::optional<std::string> notice;
  // `prepared` is given away here and `reply` refers into it, so the code below reads the stored
  // copy instead.
  model::Comment stored = commit_comment_reply(state, thread->id, std::move(prepared), notice);
  // The human answering on lines of the review has read them.
  if (!agent_author && !for_github && !stored.replies.empty()) {
    // The copy was taken inside the commit, so its last reply is this one even if others have
    // answered since.
    mark_review_lines_read(state, stored, stored.replies.back().refs);
  }
  std::optional<std::string> hint = std::move(notice);
  // Up to three hints are joined by spaces in a fixed order: the numbering notice, the one about
  // `--at`, the wait note.
  if (params.at) hint = hint ? fmt::format("{} {}", *hint, at_gone_hint) : std::string(at_gone_hint);
  if (wait_note) hint = hint ? fmt::format("{} {}", *hint, *wait_note) : std::move(wait_note);
  return comment_result(state, std::move(stored), std::move(hint));
}

}  // namespace zenip::server
