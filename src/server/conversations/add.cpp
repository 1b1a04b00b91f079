// Starting a conversation: a new thread on a document, about pages of its book, a
// diagram opened on its own or places in them, with the attachments, recipients and
// suggested answers of its first message. Checks and lookups run with the lock
// released; the thread is stored and announced in one commit.
#include "server/sessions/agent_states.hpp"
#include "server/conversations/add.hpp"

#include <algorithm>
#include <filesystem>

#include "core/error.hpp"
#include "model/events/event_comment.hpp"
#include "server/conversations/addressees.hpp"
#include "server/conversations/reply.hpp"
#include "server/conversations/review_lines.hpp"
#include "server/conversations/thread_changes.hpp"
#include "server/state/clock.hpp"
#include "server/conversations/message_rules.hpp"
#include "server/documents/embeds.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/conversations/message_parts.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/review_pages/review_pages.hpp"
#include "server/state/server_state.hpp"
#include "server/threads/thread_store.hpp"
#include "server/persist/ids.hpp"

namespace zenip::server {
namespace {

constexpr std::string_view archive_prefix = "archive/";

bool bare_document_anchor(const model::Anchor& anchor) {
  const auto* document = std::get_if<model::AnchorDocument>(&anchor);
  return document != nullptr && !document->part;
}

// Adds a page entry to the thread's context once; a page of the archive takes no comments.
void add_candidate_page(std::vector<model::ContextEntry>& context, std::string_view page) {
  if (page.starts_with(archive_prefix)) throw Error("the page is archived and takes no comments");
  for (const auto& entry : context) {
    if (const auto* named = std::get_if<model::ContextPage>(&entry); named && named->page == page) return;
  }
  context.push_back(model::ContextPage{std::string(page)});
}

std::vector<model::ContextEntry> thread_context(const model::CommentAddParams& params, const model::Document& document,
                                                const std::vector<model::Reference>& refs,
                                                const std::vector<std::string>& embedded_pages) {
  std::vector<model::ContextEntry> context;
  if (params.page) add_candidate_page(context, *params.page);
  for (const auto& page : params.pages) add_candidate_page(context, page);
  for (const auto& ref : refs) {
    for (const auto& page : reference_pages(ref)) add_candidate_page(context, page);
  }
  for (const auto& page : embedded_pages) add_candidate_page(context, page);
  if (context.empty() && document.format != "book") {
    std::string name = document.path.filename().string();
    context.push_back(model::ContextDiagram{name.empty() ? document.path.string() : name});
  }
  return context;
}

std::optional<std::string> unchosen_open_page(const model::CommentAddParams& params,
                                              const std::vector<model::Reference>& refs) {
  if (!params.open_page || params.author != model::Author::user || !params.pages.empty() || !params.page) {
    return std::nullopt;
  }
  const bool referenced =
      std::any_of(refs.begin(), refs.end(), [&](const model::Reference& r) { return r.page == params.page; });
  if (referenced) return std::nullopt;
  return params.page;
}

bool session_auto_resolve(ServerState& state, const std::optional<std::string>& session_id) {
  if (!session_id) return false;
  auto session = session_by_id(state, *session_id);
  return session && session->auto_resolve;
}

// The review the comment's page describes; a page that does not render or is no review
// page gives none, which is no failure.
std::optional<ReviewPage> review_of_comment_page(ServerState& state, const model::Document& document,
                                                 const std::optional<std::string>& page) {
  if (document.format != "book" || !page) return std::nullopt;
  try {
    return review_page_properties(get_book_page(state, document.id, *page).entry);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The comment as a reply in the review's conversation.
model::CommentReplyParams review_reply_params(const model::CommentAddParams& params, const std::string& thread_id) {
  model::CommentReplyParams reply;
  static_cast<model::MessageFields&>(reply) = params;
  reply.comment = thread_id;
  if (!bare_document_anchor(params.anchor) || params.file) reply.anchor = params.anchor;
  return reply;
}

}  // namespace

model::CommentResult handle_comment_add(ServerState& state, const model::CommentAddParams& params) {
  auto document = find_document_copy(state, params.document);
  if (!document) throw unknown_document_error(params.document);
  const bool agent_author = params.author == model::Author::agent;

  // A comment on a review page: a pending one on a pull request's review is sent at
  // once; a pending one on a branch review stays a plain pending comment.
  std::optional<ReviewPage> review = review_of_comment_page(state, *document, params.page);
  bool pending = params.pending;
  if (pending && review) {
    if (review->kind == ReviewKind::pull) {
      pending = false;
    } else {
      review.reset();
    }
  }
  // The review's conversation takes the message as a reply, unless it still waits for
  // its review to be submitted.
  if (review && review->conversation) {
    auto conversation = comment_by_id(state, *review->conversation);
    if (conversation && conversation->status != model::CommentStatus::pending) {
      if (conversation->status == model::CommentStatus::resolved && agent_author) {
        handle_comment_resolve(state, conversation->id, false);
      }
      model::CommentReplyParams reply = review_reply_params(params, conversation->id);
      return handle_comment_reply(state, reply);
    }
  }

  EmbedText embedded = embed_block_text(state, *document, params.embeds, agent_author);
  model::Comment thread;
  thread.body = message_body(params.body, embedded.text);
  thread.attachments = message_attachments(state, params.attachments);
  if (thread.body.empty() && thread.attachments.empty()) throw Error("comment body is empty");
  if (agent_author) check_agent_text(state, *document, thread.body);
  thread.suggestions = check_suggestions(agent_author, params.suggestions);

  MessageAddressees addressees = resolve_message_addressees(state, document->session_id, agent_author, params.agent,
                                                            params.as, params.to, params.reply_to, thread.body);

  MessageTargets targets;
  targets.anchor = params.anchor;
  targets.page = params.page;
  targets.diagram = params.diagram;
  targets.marked = params.marked;
  targets.file = params.file;
  targets.root = params.root;
  targets.excerpt = params.excerpt;
  targets.from_flags = !params.file && (!bare_document_anchor(params.anchor) || params.diagram);
  targets.refs = params.refs;
  thread.refs = message_references(state, *document, agent_author, targets);
  thread.context = thread_context(params, *document, thread.refs, embedded.pages);
  thread.open_page = unchosen_open_page(params, thread.refs);
  // The first comment on lines of a review without a conversation starts it.
  const std::optional<ReviewPage> started = review_for_line_references(std::move(review), thread.refs);
  if (started) thread.title = review_thread_title(*started);

  thread.document_id = document->id;
  thread.session_id = document->session_id;
  thread.author = params.author;
  thread.status = pending && !agent_author ? model::CommentStatus::pending : model::CommentStatus::open;
  thread.auto_resolve = !agent_author && session_auto_resolve(state, document->session_id);
  thread.revision = document->revision;
  thread.agent = std::move(addressees.identity);
  thread.collaborator = std::move(addressees.writer);
  thread.to = std::move(addressees.to);
  thread.reply_to = std::move(addressees.reply_to);

  model::Comment stored = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    const time::Timestamp now = server_now();
    thread.id = persist::mint_id(store.counters, persist::IdKind::comment);
    thread.created_at = now;
    thread.updated_at = now;
    if (!agent_author) thread.seen_at = now;
    renumber_comment_marks(thread);
    store.comments.push_back(thread);
    changes.push(thread.session_id, thread.document_id, model::CommentAdded{thread});
    refresh_agents_of_session(store, changes, thread.session_id, now);
    return thread;
  });
  if (started) {
    // Later comments on the review's lines find it by the page's `Conversation`.
    if (params.page) set_conversation_property(state, document->id, *params.page, stored.id, params.author);
    if (!agent_author) mark_review_lines_read(state, stored, stored.refs);
  }
  return comment_result(state, std::move(stored));
}

}  // namespace zenip::server
