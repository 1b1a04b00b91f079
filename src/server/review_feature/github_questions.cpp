/*
 * Carries questions about lines of a GitHub pull request into the matching review page, and reads
 * that review's conversation back. Both entry points parse the pull request text and search the
 * open books for a review of it that is not done. Asking then matches the question's file against
 * the review's diff and passes a message to the comment operation; following cuts the
 * conversation's messages at an id the caller already has. Nothing is kept here between calls, so
 * each one finds the page anew and sees a review that was closed or reopened meanwhile.
 */
#include "server/review_feature/github_questions.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "server/conversations/add.hpp"
#include "server/conversations/addressees.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/links_feature/extension_pairing.hpp"
#include "server/review_feature/reviews.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

Error invalid_question(std::string message) { return Error::from_body({"invalid", std::move(message)}); }

github::PullRef pull_of_text(std::string_view text) {
  auto pull = github::parse_pull_reference(text);
  if (!pull) throw invalid_question(fmt::format("{} is no pull request on GitHub.", text));
  return *pull;
}

// GitHub ignores case in owner and repository names, so `Acme/Tool` 7 and `acme/tool` 7 are the
// same pull request.
bool same_pull(const github::PullRef& a, const github::PullRef& b) {
  return a.number == b.number && text::equals_ascii_caseless(a.repo, b.repo);
}

// Returns copies, so the store lock ends with this function and the caller can load books, which
// reads files, without holding it.
std::vector<model::Document> open_documents(ServerState& state) {
  auto store = state.lock_store();
  std::vector<model::Document> documents;
  for (const auto& document : store->documents) {
    if (!document.closed && document.format == "book") documents.push_back(document);
  }
  return documents;
}

// Takes the first file that fits the path or the anchor. An anchor is a hash and cannot be turned
// back into a path, so each file's path is hashed and compared. The result points into `scope` and
// is valid only as long as that is; it is null when nothing fits.
const model::DiffFile* file_of_question(const model::ReviewScope& scope, const model::Question& question) {
  const auto anchor = question.anchor;
  for (const auto& file : scope.files) {
    if (question.path && file.path == *question.path) return &file;
    if (anchor && github_file_anchor(file.path) == *anchor) return &file;
  }
  return nullptr;
}

model::CommentAddParams question_message(const PullReviewPage& found, const DiffState& diff,
                                         const model::Question& question, std::string body,
                                         std::vector<std::string> to) {
  const auto& scope = *diff.scope;
  model::AnchorSource lines;
  lines.start_line = question.start;
  lines.end_line = question.end;
  lines.side = question.side;
  // Line numbers mean something only together with a commit: those of the new side count in the
  // branch's head, the others in the merge base the diff starts from.
  lines.commit = question.side == model::Side::new_side ? scope.branch.sha : scope.merge_base;
  model::CommentAddParams params;
  params.document = found.document_id;
  params.page = found.page;
  params.body = std::move(body);
  params.anchor = lines;
  params.root = scope.root;
  params.to = std::move(to);
  // The human asks; the agent answers in the review's conversation.
  params.author = model::Author::user;
  return params;
}

// Takes `auto` because a conversation's opening comment and its replies are both passed in.
model::ExtensionMessage message_view(const auto& message, std::string id) {
  model::ExtensionMessage view;
  view.id = std::move(id);
  view.author = message.author;
  if (message.author == model::Author::agent) view.agent = message.collaborator.value_or("agent");
  view.body = message.body;
  view.at = message.created_at;
  for (const auto& reference : message.refs) {
    const auto* source = std::get_if<model::AnchorSource>(&reference.anchor);
    // Only a reference with both a file and source lines can be shown as lines; the first such one
    // is used and the rest are left out.
    if (!reference.file || source == nullptr) continue;
    model::MessageLines lines;
    // Undoes the join with the root made when asking: root `/w/pr-7` and file `/w/pr-7/src/a.cpp`
    // give `src/a.cpp`, with forward slashes on every platform.
    lines.path = reference.file->path.lexically_relative(reference.file->root).generic_string();
    lines.side = source->side.value_or(model::Side::new_side);
    lines.start = source->start_line;
    lines.end = source->end_line;
    view.lines = std::move(lines);
    break;
  }
  return view;
}

// The opening comment comes first and the replies follow in stored order. Cutting the list at
// `since` relies on this order.
std::vector<model::ExtensionMessage> message_views(const model::Comment& conversation) {
  std::vector<model::ExtensionMessage> views;
  views.push_back(message_view(conversation, conversation.id));
  for (const auto& reply : conversation.replies) {
    auto view = message_view(reply, reply.id);
    view.working = reply.working;
    views.push_back(std::move(view));
  }
  return views;
}

}  // namespace

std::string github_file_anchor(std::string_view path) { return "diff-" + links::sha256_hex(path); }

PullReviewPage open_review_of_pull(ServerState& state, const github::PullRef& pull) {
  const auto inputs = server_book_inputs(state);
  for (const auto& document : open_documents(state)) {
    const auto book = book::load_book_cached(state.books, document.path, inputs);
    // A document whose book comes back null is passed over, so the search still reaches the books
    // after it.
    if (!book) continue;
    for (const auto& page : book->outline.pages) {
      auto review = review_page_properties(page);
      if (!review || review->kind != ReviewKind::pull || review->done || !review->pull) continue;
      if (same_pull(*review->pull, pull)) return {document.id, page.id, std::move(*review)};
    }
  }
  throw Error::from_body({"no_review", fmt::format("No review of {}#{} is open in zenip.", pull.repo, pull.number)});
}

std::optional<model::Comment> review_conversation(ServerState& state, const ReviewPage& review) {
  if (!review.conversation) return std::nullopt;
  auto conversation = comment_by_id(state, *review.conversation);
  // A pending conversation is treated like a missing one, so callers have a single case without a
  // conversation to handle.
  if (conversation && conversation->status == model::CommentStatus::pending) return std::nullopt;
  return conversation;
}

model::AskAnswer ask_from_github(ServerState& state, const model::Question& question) {
  // Text and line range are checked before the pull request is looked up, so a malformed question
  // costs no book or git work.
  std::string body(text::trim(question.text));
  if (body.empty()) throw invalid_question("The question is empty.");
  // Lines count from 1 and the end is included: 5 to 5 is one line, while 0 to 3 and 5 to 4 are
  // refused.
  if (question.start < 1 || question.end < question.start) {
    throw invalid_question(fmt::format("Lines {} to {} are no lines of a file.", question.start, question.end));
  }
  const auto pull = pull_of_text(question.pull);
  const auto found = open_review_of_pull(state, pull);
  const auto diff = review_diff_state(state, found.document_id, found.page);
  const auto* file = file_of_question(*diff.scope, question);
  if (file == nullptr) {
    throw invalid_question(fmt::format("{} is no file the review in zenip shows. Its worktree may stand behind GitHub.",
                                       question.path.value_or("The file")));
  }
  std::vector<std::string> to;
  // Without a conversation `to` stays empty, and the answer then names no agent.
  if (auto conversation = review_conversation(state, found.review)) to = thread_addressee(*conversation);
  // `to` is copied here, not moved, because its first entry is read again for the answer.
  auto params = question_message(found, diff, question, std::move(body), to);
  params.file = diff.scope->root / file->path;
  const auto result = handle_comment_add(state, params);

  model::AskAnswer answer;
  answer.conversation = result.comment.id;
  // The result holds the whole conversation. Without replies the question opened it, so both ids
  // are the same; with replies `r1` and `r2`, the last one, `r2`, is taken as the question.
  answer.message = result.comment.replies.empty() ? result.comment.id : result.comment.replies.back().id;
  if (!to.empty()) answer.agent = to.front();
  answer.path = file->path;
  answer.behind = diff.scope->pull && diff.scope->pull->behind.has_value();
  return answer;
}

model::ConversationAnswer extension_conversation_state(ServerState& state, std::string_view pull_text,
                                                       std::string_view since) {
  const auto pull = pull_of_text(pull_text);
  const auto found = open_review_of_pull(state, pull);
  const auto conversation = review_conversation(state, found.review);
  if (!conversation) throw invalid_question("The review in zenip has no conversation yet.");
  auto views = message_views(*conversation);
  // An id that is not in the conversation is an error rather than an empty answer, so the caller
  // can tell a wrong id from a lack of news.
  const auto first = std::find_if(views.begin(), views.end(), [&](const auto& view) { return view.id == since; });
  if (first == views.end()) throw invalid_question(fmt::format("{} is no message of the review's conversation.", since));
  // The message named by `since` stays in the answer: of `a`, `b`, `c` with `since` at `b`, the
  // caller gets `b` and `c`, and so sees the current state of `b` too.
  views.erase(views.begin(), first);

  model::ConversationAnswer answer;
  answer.conversation = conversation->id;
  answer.resolved = conversation->status == model::CommentStatus::resolved;
  answer.messages = std::move(views);
  return answer;
}

}  // namespace zenip::server
