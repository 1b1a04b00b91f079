/*
 * Turns a message or new comment about a pull request under review into a comment on GitHub and
 * keeps a record of it. The handlers at the end find the review, pick the first reference GitHub
 * can take and rewrite the text as GitHub markdown. Sending runs under a lock per pull request,
 * while the store lock is held only for short lookups. A draft is committed after GitHub has
 * answered; then the thread cache is refreshed and the change announced. Removal also goes to
 * GitHub first and then to the store, and the preview stops before sending.
 */
#include "server/github_feature/pending_comments.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "core/error.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "core/time.hpp"
#include "git/choice.hpp"
#include "git/queries.hpp"
#include "github/gh_runner.hpp"
#include "github/markdown.hpp"
#include "github/pending_review.hpp"
#include "github/permalinks.hpp"
#include "github/review_markdown.hpp"
#include "github/review_threads.hpp"
#include "model/conversations/comment_params.hpp"
#include "model/shared/describe.hpp"
#include "model/events/event.hpp"
#include "review/cache.hpp"
#include "server/conversations/message_references.hpp"
#include "server/conversations/reply.hpp"
#include "server/features.hpp"
#include "server/review_feature/github_reviews.hpp"
#include "server/review_feature/reviews.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

namespace stdfs = std::filesystem;

// Claims one (thread, message) pair while it is being sent. Constructing it claims nothing; the
// claim starts with take() and ends with the object, also when an exception leaves the handler.
class InFlightHold {
 public:
  InFlightHold(PendingComments& pending, std::string thread, std::string message)
      : pending_(pending), key_(std::move(thread), std::move(message)) {}
  bool take() {
    std::lock_guard lock(pending_.sending_mutex);
    // insert() reports false when the pair is already there, so the test and the claim are one
    // step under the mutex.
    taken_ = pending_.sending.insert(key_).second;
    return taken_;
  }
  ~InFlightHold() {
    // A refused request must not erase the pair, which belongs to the request that inserted it.
    if (!taken_) return;
    std::lock_guard lock(pending_.sending_mutex);
    pending_.sending.erase(key_);
  }
  // A copy would erase the pair when it dies, while the first holder may still be sending.
  InFlightHold(const InFlightHold&) = delete;
  InFlightHold& operator=(const InFlightHold&) = delete;

 private:
  // Held by reference, so the PendingComments must outlive the hold.
  PendingComments& pending_;
  std::pair<std::string, std::string> key_;
  bool taken_ = false;
};

// One comment at a time per pull request: two at once would both find no pending
// review and both start one.
std::shared_ptr<std::mutex> pull_request_lock(PendingComments& pending, const github::PullRef& pull) {
  // This mutex guards only the map and is released on return, so a slow send on one pull request
  // does not keep others from finding their lock. The shared pointer keeps the mutex alive for its
  // holder.
  std::lock_guard lock(pending.pulls_mutex);
  auto& found = pending.pulls[{pull.repo, pull.number}];
  if (!found) found = std::make_shared<std::mutex>();
  return found;
}

// A reference GitHub can take a comment on: a file, at lines with a side or whole.
bool on_review_lines(const model::Reference& reference) {
  if (!reference.file) return false;
  // Lines without a side are refused here, and so is a document anchor that names a part below,
  // since neither says where on the diff the comment goes.
  if (const auto* source = std::get_if<model::AnchorSource>(&reference.anchor)) return source->side.has_value();
  if (const auto* whole = std::get_if<model::AnchorDocument>(&reference.anchor)) return !whole->part.has_value();
  return false;
}

// The order of the message's references decides: with a whole document part first and lines of a
// file second, the lines are chosen. The pointer goes into the given vector, which must outlive
// it.
const model::Reference* first_on_lines(const std::vector<model::Reference>& references) {
  for (const auto& reference : references) {
    if (on_review_lines(reference)) return &reference;
  }
  return nullptr;
}

model::Comment review_conversation(ServerState& state, const ReviewPage& review, std::string_view page) {
  std::optional<model::Comment> thread;
  if (review.conversation) thread = comment_by_id(state, *review.conversation);
  // A thread that is still pending counts as no conversation, just like a missing id or an id that
  // finds nothing.
  if (!thread || thread->status == model::CommentStatus::pending) {
    throw Error(std::string(page) + " has no conversation yet");
  }
  return *thread;
}

const std::vector<model::Reference>& message_references(const model::Comment& thread, std::string_view message) {
  // The thread's own id stands for its opening message; other ids are looked up among the replies.
  // The result refers into `thread`, so the caller has to keep that copy alive.
  if (message == thread.id) return thread.refs;
  for (const auto& reply : thread.replies) {
    if (reply.id == message) return reply.refs;
  }
  throw Error(thread.id + " has no message " + std::string(message));
}

// The path inside the root by components; none outside it.
std::optional<std::string> relative_inside(const stdfs::path& file, const stdfs::path& root) {
  auto relative = file.lexically_relative(root);
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative.generic_string();
}

std::string lines_text(std::uint32_t start, std::uint32_t end) {
  return start != end ? "lines " + std::to_string(start) + " to " + std::to_string(end) : "line " + std::to_string(start);
}

// Gives exactly one text per reference in the same order, so a position in the result matches the
// position in `references`. That is why a reference without a file or outside the root still gets
// a text and is not skipped.
std::vector<std::string> github_reference_texts(const std::vector<model::Reference>& references, const stdfs::path& root,
                                                const std::string& commit, const github::PullRef& pull) {
  std::vector<std::string> texts;
  for (const auto& reference : references) {
    if (!reference.file) {
      texts.push_back(model::describe_reference(reference));
      continue;
    }
    const auto relative = relative_inside(reference.file->path, root);
    if (const auto* source = std::get_if<model::AnchorSource>(&reference.anchor)) {
      const auto lines = lines_text(source->start_line, source->end_line);
      if (!relative) {
        texts.push_back(lines);
        continue;
      }
      std::string fragment = "L" + std::to_string(source->start_line);
      if (source->start_line != source->end_line) fragment += "-L" + std::to_string(source->end_line);
      // The commit the reference was made at goes before the fallback, because the line numbers
      // hold for that commit.
      texts.push_back("[" + *relative + " " + lines + "](" + std::string(github::github_web_address) + pull.repo +
                      "/blob/" + source->commit.value_or(commit) + "/" + *relative + "#" + fragment + ")");
      continue;
    }
    texts.push_back(relative ? "`" + *relative + "`" : model::describe_reference(reference));
  }
  return texts;
}

// Gives no names when the document is unknown, has no session or its session is not found; that is
// not an error.
std::vector<std::string> session_people(ServerState& state, const std::string& document_id) {
  auto document = find_document_copy(state, document_id);
  if (!document || !document->session_id) return {};
  auto session = session_by_id(state, *document->session_id);
  std::vector<std::string> names;
  if (session) {
    for (const auto& collaborator : session->collaborators) names.push_back(collaborator.name);
  }
  return names;
}

struct CommentText {
  github::ReviewMarkdown markdown;
  std::string commit;
};

// Gathers what the markdown rewriting needs to know about the place and the repository. It sends
// nothing, so the preview and the real send share it and get their text in the same way.
CommentText github_comment_markdown(ServerState& state, const OpenPullReview& open, const DiffState& diff,
                                    const std::vector<model::Reference>& references, const model::Reference& chosen,
                                    std::string_view text, bool as_diff) {
  const auto& root = diff.scope->root;
  const auto* source = std::get_if<model::AnchorSource>(&chosen.anchor);
  github::MarkdownContext context;
  context.repo = open.pull.repo;
  // Lines are tied to the commit they were read at; a whole file or uncommitted lines fall back to
  // the head of the reviewed branch.
  context.commit = source && source->commit ? *source->commit : diff.scope->branch.sha;
  if (open.review.branch) context.branches.push_back(*open.review.branch);
  if (open.review.base) context.branches.push_back(*open.review.base);
  if (chosen.file) context.box_path = relative_inside(chosen.file->path, root);
  context.box_on_new_side = source && source->side == model::Side::new_side;
  // A comment on a whole file leaves the box's start and end at their defaults.
  if (source) {
    context.box_start = source->start_line;
    context.box_end = source->end_line;
  }
  context.reference_places = github_reference_texts(references, root, context.commit, open.pull);
  context.agent_names = session_people(state, open.document_id);
  context.suggestions_off = as_diff;
  const auto commit = context.commit;
  // The callback owns copies of the root, the commit and the git choice, so it does not depend on
  // this function's locals.
  context.file_at_commit = [root, commit, git = state.features().git_choice.current()](std::string_view path) {
    // git could read a commit with a leading dash as an option, so the answer is no before git
    // runs.
    if (commit.starts_with('-')) return false;
    try {
      return git::object_kind(*git, root, commit, path).has_value();
    } catch (const Error&) {
      // A failing git counts as "not in this commit", so one path that cannot be looked up does
      // not stop the whole comment.
      return false;
    }
  };
  context.commit_of_ref = [repo = open.pull.repo, branch = open.review.branch, commit,
                           commits = &state.features().ref_commits](
                              std::string_view asked, std::string_view ref) -> std::optional<std::string> {
    // The review's own branch is answered with the commit the comment stands on, without a lookup.
    // Other repositories and refs go to the shared `ref_commits`.
    if (asked == repo && branch && ref == *branch) return commit;
    return commits->commit_of(asked, ref);
  };
  return {github::review_markdown(text, context), commit};
}

// Checks the place, sends the comment and describes what GitHub now holds (without
// its conversation and message).
model::GithubDraft github_comment_place(ServerState& state, const OpenPullReview& open, std::string_view page,
                                        const std::vector<model::Reference>& references,
                                        const model::Reference& chosen, std::string_view text, bool as_diff,
                                        const std::optional<std::string>& thread) {
  const auto diff = review_diff_state(state, open.document_id, page);
  auto comment = github_comment_markdown(state, open, diff, references, chosen, text, as_diff);
  if (!chosen.file) throw Error("the comment is on no file of the review");
  auto path = relative_inside(chosen.file->path, diff.scope->root);
  if (!path) throw Error("the comment is on a file outside the review");
  model::GithubDraft draft;
  std::string commit;
  if (const auto* source = std::get_if<model::AnchorSource>(&chosen.anchor)) {
    if (!source->side) throw Error("the comment is on no lines of the review");
    // Uncommitted lines are refused before anything is sent. The checks up to here throw while
    // GitHub is still untouched, so there is nothing to undo.
    if (!source->commit) throw Error("the lines are not committed, GitHub does not have them");
    commit = *source->commit;
    draft.start = source->start_line;
    draft.end = source->end_line;
    draft.side = *source->side;
  } else if (const auto* whole = std::get_if<model::AnchorDocument>(&chosen.anchor); whole && !whole->part) {
    // A whole file has no lines of its own, so it is placed at the branch head on the new side,
    // and the draft's start and end keep their defaults.
    commit = diff.scope->branch.sha;
    draft.side = model::Side::new_side;
  } else {
    throw Error("the comment is on no lines of the review");
  }
  const auto& markdown = comment.markdown.markdown;
  // `lock` is declared before the guard and so destroyed after it, which keeps the mutex alive
  // until it is unlocked.
  const auto lock = pull_request_lock(state.features().pending_comments, open.pull);
  std::lock_guard sending(*lock);
  github::PostedComment posted;
  // A given thread wins over the anchor: the comment becomes a reply there, and the path and lines
  // serve only for the draft.
  if (thread) {
    posted = github::reply_in_review_thread(open.pull, commit, *thread, markdown);
  } else if (std::holds_alternative<model::AnchorDocument>(chosen.anchor)) {
    posted = github::comment_on_file(open.pull, commit, *path, markdown);
  } else {
    const auto& source = std::get<model::AnchorSource>(chosen.anchor);
    posted = github::comment_on_lines(open.pull, commit, {*path, source.excerpt, draft.start, draft.end, draft.side},
                                      markdown);
  }
  draft.document = open.document_id;
  draft.page = std::string(page);
  // The path is moved only now, since the calls above still read it.
  draft.path = std::move(*path);
  draft.body = markdown;
  draft.url = std::move(posted.url);
  draft.review = std::move(posted.review);
  draft.node = std::move(posted.node);
  draft.thread = thread;
  // Taken from what the post reported, not from the anchor chosen above.
  draft.on_file = posted.on_file;
  draft.created_at = server_now();
  return draft;
}

// Works as far as it can: by now GitHub and the store have changed, so a failure here must not
// make the request look failed. `known` saves a second fetch when the caller already holds the
// current threads.
void refresh_review_threads(ServerState& state, const OpenPullReview& open, std::string_view page,
                            const std::optional<std::vector<model::GithubThread>>& known) {
  try {
    const auto diff = review_diff_state(state, open.document_id, page);
    state.reviews->store_github_threads(diff.scope->root, known ? *known : github::fetch_review_threads(open.pull));
  } catch (const Error&) {
    // The cached threads are refreshed by the next review.diff.
  }
}

model::GithubDraft record_github_draft(ServerState& state, const OpenPullReview& open, std::string_view page,
                                       model::GithubDraft draft) {
  // Stores a copy, since the same draft is returned to the caller. The notice comes last, so
  // whoever reacts to it can already find the record.
  commit_state_events(state, [&](Store& store, ChangeList&) { store.github_drafts.push_back(draft); });
  refresh_review_threads(state, open, page, std::nullopt);
  notify_review_changed(state, open.document_id, page);
  return draft;
}

// A missing body and one of white space alone both come out empty, which the sending handlers
// refuse.
std::string trimmed_body(const model::PullParams& params) {
  return std::string(text::trim(params.body.value_or("")));
}

// The references a message at `place` of the review's document would carry.
std::vector<model::Reference> place_references(ServerState& state, const std::string& document_id,
                                               const model::RefInput& place) {
  auto document = find_document_copy(state, document_id);
  if (!document) throw Error("unknown document `" + document_id + "`");
  return resolve_message_reference(state, *document, false, resolve_reference_blocks({place}));
}

// Deletes a comment just posted whose record the conversation would not take; whether
// it is gone.
bool take_back_posted(const github::PullRef& pull, const model::GithubDraft& draft) {
  try {
    return github::delete_posted_comment(pull, draft.node, draft.url);
  } catch (const Error&) {
    return false;
  }
}

// The conversation's record of a comment written for GitHub: a reply of the human's at
// the place. When it cannot be added, the comment comes out of the pending review
// again; one that cannot be taken back is named, so the human knows it stands there.
model::CommentResult record_github_reply(ServerState& state, const OpenPullReview& open, const std::string& thread,
                                         const std::string& body, const model::RefInput& place,
                                         const model::GithubDraft& draft) {
  model::CommentReplyParams reply;
  reply.comment = thread;
  reply.body = body;
  reply.author = model::Author::user;
  reply.refs.push_back(place);
  try {
    return handle_comment_reply(state, reply, true);
  } catch (const Error& error) {
    // When the comment is gone from GitHub, the bare throw passes on the conversation's own error
    // unchanged.
    if (take_back_posted(open.pull, draft)) throw;
    throw Error(error.message() + "; the comment stays in your pending review on GitHub: " + draft.url);
  }
}

// The lines a permalink quotes, as the file stands at its commit; none when the file
// cannot be read there.
std::optional<model::GithubExcerpt> github_code_excerpt(const git::GitChoice& git, const ReviewPage& review,
                                                        std::string_view repo, const github::CodeQuote& quote) {
  std::string text;
  try {
    text = review_file_text(git, review, quote.commit, quote.path);
  } catch (const Error&) {
    return std::nullopt;
  }
  const auto lines = text::split_lines(text, text::LineEnds::final_feed_ends);
  std::vector<std::string> quoted;
  const std::size_t skip = quote.start > 0 ? quote.start - 1 : 0;
  const std::size_t take = quote.end >= quote.start ? quote.end - quote.start + 1 : 0;
  for (std::size_t i = skip; i < lines.size() && i < skip + take; ++i) {
    auto line = lines[i];
    // Files with CRLF line ends would otherwise carry the carriage return into the excerpt.
    if (line.ends_with('\r')) line.remove_suffix(1);
    quoted.emplace_back(line);
  }
  return model::GithubExcerpt{github::code_quote_url(repo, quote), quote.commit, quote.path, quote.start, quote.end,
                              std::move(quoted)};
}

// What GitHub will show under the comment for each permalink to lines of the pull
// request's repository, in text order.
std::vector<model::GithubExcerpt> github_text_excerpts(const git::GitChoice& git, std::string_view markdown,
                                                       const github::PullRef& pull, const ReviewPage& review) {
  std::vector<model::GithubExcerpt> excerpts;
  for (const auto& quote : github::code_quotes_in(markdown, pull.repo)) {
    // A quote whose file cannot be read is left out, so there can be fewer excerpts than
    // permalinks.
    if (auto excerpt = github_code_excerpt(git, review, pull.repo, quote)) excerpts.push_back(std::move(*excerpt));
  }
  return excerpts;
}

}  // namespace

OpenPullReview open_pull_review(ServerState& state, std::string_view document, std::string_view page) {
  auto found = review_of_page(state, document, page);
  if (found.review.kind != ReviewKind::pull || !found.review.pull) {
    throw Error(std::string(page) + " reviews no pull request");
  }
  if (found.review.done) throw Error("the review of " + std::string(page) + " is done");
  // Copied before the review is moved into the result, because the pull reference lives inside
  // that review.
  auto pull = *found.review.pull;
  return {std::move(found.document_id), std::move(found.review), std::move(pull)};
}

// Needs `params.message` to be set. The message itself stays as it is; `body` is the text for
// GitHub, and the message supplies the references.
model::GithubDraft handle_review_github_draft(ServerState& state, const model::PullParams& params) {
  const auto& message = *params.message;
  const auto open = open_pull_review(state, params.document, params.page);
  const auto body = trimmed_body(params);
  if (body.empty()) throw Error("the comment for GitHub is empty");
  const auto thread = review_conversation(state, open.review, params.page);
  const auto& references = message_references(thread, message);
  const auto* chosen = first_on_lines(references);
  if (!chosen) throw Error(message + " is on no lines of the review");
  // Declared at function level so that a claim lasts through the GitHub call and the commit of the
  // draft.
  InFlightHold hold(state.features().pending_comments, thread.id, message);
  // The lambda limits the store lock to this search; it is free again before gh runs.
  const bool stored = [&] {
    auto store = state.lock_store();
    return std::any_of(store->github_drafts.begin(), store->github_drafts.end(),
                       [&](const model::GithubDraft& d) { return d.comment == thread.id && d.message == message; });
  }();
  if (stored || !hold.take()) throw Error(message + " is in your pending review already");
  auto draft = github_comment_place(state, open, params.page, references, *chosen, body, params.as_diff, params.thread);
  // These two ids are what the search above compares, so they must be set before the draft is
  // stored.
  draft.comment = thread.id;
  draft.message = message;
  return record_github_draft(state, open, params.page, std::move(draft));
}

// Needs `params.place` to be set. The conversation keeps the trimmed text as written, while GitHub
// and the draft get the rewritten markdown.
model::GithubDraft handle_review_github_comment(ServerState& state, const model::PullParams& params) {
  const auto open = open_pull_review(state, params.document, params.page);
  const auto body = trimmed_body(params);
  if (body.empty()) throw Error("the comment for GitHub is empty");
  const auto thread = review_conversation(state, open.review, params.page);
  const auto references = place_references(state, open.document_id, *params.place);
  const auto* chosen = first_on_lines(references);
  if (!chosen) throw Error("the comment for GitHub is on no lines of the review");
  auto draft = github_comment_place(state, open, params.page, references, *chosen, body, params.as_diff, params.thread);
  // Runs after the post and before the draft is stored, so a reply that fails leaves no draft
  // behind.
  const auto result = record_github_reply(state, open, thread.id, body, *params.place, draft);
  draft.comment = thread.id;
  draft.message = result.comment.replies.empty() ? std::string() : result.comment.replies.back().id;
  // Tells the removal that the reply was made for this comment and has to go with it.
  draft.direct = true;
  return record_github_draft(state, open, params.page, std::move(draft));
}

void handle_review_github_remove(ServerState& state, const model::PullParams& params) {
  const auto& message = *params.message;
  const auto open = open_pull_review(state, params.document, params.page);
  // Copies the draft out, so the store lock is not held during the GitHub calls below.
  const auto draft = [&]() -> model::GithubDraft {
    auto store = state.lock_store();
    for (const auto& d : store->github_drafts) {
      if (d.document == open.document_id && d.page == params.page && d.message == message) return d;
    }
    throw Error(message + " is in no pending review");
  }();
  auto threads = github::fetch_review_threads(open.pull);
  const model::GithubComment* found = nullptr;
  for (const auto& thread : threads) {
    for (const auto& comment : thread.comments) {
      // Matches by node id when the draft has one, or else by address; the first match is kept.
      if (!found && ((draft.node && comment.id == *draft.node) || comment.url == draft.url)) found = &comment;
    }
  }
  if (found && !found->pending) throw Error("the comment is submitted on GitHub already; take it back there");
  // A comment GitHub no longer lists needs no deletion there, but its record is still removed
  // below.
  if (found) {
    // The id is copied because erasing from the threads would leave `found` dangling.
    const std::string id = found->id;
    github::delete_pending_comment(id);
    for (auto& thread : threads) {
      std::erase_if(thread.comments, [&](const model::GithubComment& c) { return c.id == id; });
    }
    std::erase_if(threads, [](const model::GithubThread& t) { return t.comments.empty(); });
  }
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    std::erase_if(store.github_drafts, [&](const model::GithubDraft& d) {
      return d.document == draft.document && d.page == draft.page && d.message == draft.message;
    });
    // A draft made from an existing message ends here: that message was in the conversation before
    // and stays.
    if (!draft.direct) return;
    for (auto& thread : store.comments) {
      if (thread.id != draft.comment) continue;
      std::erase_if(thread.replies, [&](const model::Reply& r) { return r.id == draft.message; });
      thread.updated_at = server_now();
      changes.push(thread.session_id, thread.document_id, model::CommentUpdated{thread});
    }
  });
  // Hands over the list already cleared of the comment, so the cache is updated without another
  // fetch.
  refresh_review_threads(state, open, params.page, threads);
  notify_review_changed(state, open.document_id, params.page);
}

// Makes its own check instead of calling open_pull_review, so a review that is done can still be
// previewed. An empty body is accepted too.
model::GithubPreview handle_review_github_preview(ServerState& state, const model::PullParams& params) {
  auto found = review_of_page(state, params.document, params.page);
  if (found.review.kind != ReviewKind::pull || !found.review.pull) {
    throw Error(params.page + " reviews no pull request");
  }
  const OpenPullReview open{found.document_id, found.review, *found.review.pull};
  std::vector<model::Reference> references;
  if (params.message) {
    const auto thread = review_conversation(state, open.review, params.page);
    // Copied, because `thread` ends with this block.
    references = message_references(thread, *params.message);
  } else {
    references = place_references(state, open.document_id, *params.place);
  }
  const auto* chosen = first_on_lines(references);
  if (!chosen) throw Error("the comment is on no lines of the review");
  const auto diff = review_diff_state(state, open.document_id, params.page);
  const auto git = state.features().git_choice.current();
  auto comment = github_comment_markdown(state, open, diff, references, *chosen, trimmed_body(params), params.as_diff);
  std::vector<std::string> replaced;
  const auto* source = std::get_if<model::AnchorSource>(&chosen->anchor);
  // The replaced lines are collected only when the text holds a suggestion and the place has
  // committed lines.
  if (source && source->commit && chosen->file && !params.as_diff && comment.markdown.suggestion) {
    if (auto path = relative_inside(chosen->file->path, diff.scope->root)) {
      try {
        const auto lines = text::split_lines(review_file_text(*git, open.review, source->commit, *path));
        for (auto n = source->start_line; n >= 1 && n <= source->end_line && n <= lines.size(); ++n) {
          replaced.emplace_back(std::string(lines[n - 1]));
        }
      } catch (const Error&) {
        replaced.clear();
      }
    }
  }
  // Searches the rewritten markdown, not the typed text, since that is what GitHub would get.
  auto excerpts = github_text_excerpts(*git, comment.markdown.markdown, open.pull, open.review);
  return {comment.markdown.markdown, comment.markdown.notes, comment.markdown.suggestion, std::move(excerpts),
          std::move(replaced)};
}

}  // namespace zenip::server
