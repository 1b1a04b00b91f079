/*
 * Builds GraphQL documents and their variables, sends them through run_gh_graphql and reads the
 * JSON answers back by key path. Posting a comment or a reply first settles which pending review
 * to use, finding the viewer's own or starting one at the given commit, and then adds to it by its
 * node id. A comment on lines gets a second attempt on the whole file when GitHub refuses the
 * lines. An answer lacking the id or url that a posting step needs becomes an Error, while lookups
 * report absence as null or none.
 */
#include "github/pending_review.hpp"

#include <initializer_list>

#include "core/error.hpp"
#include "core/text.hpp"
#include "github/gh_runner.hpp"
#include "github/review_threads.hpp"
#include "markdown/code_fence.hpp"

namespace zenip::github {
namespace {

// One query serves both the search for the review and the comment count. It asks for the viewer's
// login alongside the authors because viewer_pending_node picks the review by comparing the two.
constexpr std::string_view pending_query =
    "query($owner: String!, $name: String!, $number: Int!) {\n"
    "  viewer { login }\n"
    "  repository(owner: $owner, name: $name) {\n"
    "    pullRequest(number: $number) {\n"
    "      id\n"
    "      reviews(states: PENDING, first: 20) { nodes { id author { login } comments { totalCount } } }\n"
    "    }\n"
    "  }\n"
    "}";

constexpr std::string_view start_mutation =
    "mutation($pull: ID!, $commit: GitObjectID!) {\n"
    "  addPullRequestReview(input: { pullRequestId: $pull, commitOID: $commit }) {\n"
    "    pullRequestReview { id }\n"
    "  }\n"
    "}";

// The line, side and subject variables are nullable (no "!") so that one mutation serves both
// kinds of thread: add_review_thread sends either the subject or the line fields and leaves the
// others out.
constexpr std::string_view thread_mutation =
    "mutation($review: ID!, $path: String!, $body: String!, $line: Int, $side: DiffSide, $startLine: Int, "
    "$startSide: DiffSide, $subject: PullRequestReviewThreadSubjectType) {\n"
    "  addPullRequestReviewThread(input: { pullRequestReviewId: $review, path: $path, body: $body, line: $line, "
    "side: $side, startLine: $startLine, startSide: $startSide, subjectType: $subject }) {\n"
    "    thread { comments(first: 1) { nodes { id url } } }\n"
    "  }\n"
    "}";

constexpr std::string_view answer_mutation =
    "mutation($review: ID!, $thread: ID!, $body: String!) {\n"
    "  addPullRequestReviewThreadReply(input: { pullRequestReviewId: $review, pullRequestReviewThreadId: $thread, "
    "body: $body }) {\n"
    "    comment { id url }\n"
    "  }\n"
    "}";

constexpr std::string_view delete_mutation =
    "mutation($comment: ID!) {\n"
    "  deletePullRequestReviewComment(input: { id: $comment }) { clientMutationId }\n"
    "}";

// Follows the keys one object at a time and gives null as soon as a step is missing or is not an
// object. A key holding JSON null still yields a pointer when it is last in the path, so callers
// check the type too. The result points into the value passed in and lives no longer than it.
const json::value* walk(const json::value* value, std::initializer_list<std::string_view> path) {
  for (auto key : path) {
    if (!value || !value->is_object()) return nullptr;
    value = value->as_object().if_contains(key);
  }
  return value;
}

std::optional<std::string> string_at(const json::value* value, std::initializer_list<std::string_view> path) {
  const auto* found = walk(value, path);
  if (!found || !found->is_string()) return std::nullopt;
  return std::string(found->as_string());
}

// Finds the viewer's pending review, or starts one at the commit.
std::string review_to_use(const PullRef& pull, std::string_view commit) {
  auto pending = pending_review_of_pull(pull);
  // Reusing the found review keeps further comments in the same one; pending.pull is needed only
  // when there is none to reuse.
  if (pending.review) return *pending.review;
  return start_pending_review(pull, pending.pull, commit);
}

// Tells a refusal of the line position from other failures by wording in the first message of the
// error's chain. Only a match lets comment_on_lines fall back to the file.
bool lines_refused(const Error& error) {
  std::string own = error.chain().front();
  // The phrases below are in lower case, so the copy is lowered before the search.
  for (auto& c : own) c = text::ascii_lower(c);
  for (std::string_view phrase : {"could not be resolved", "diff hunk", "pull request diff", "line must be part"}) {
    if (own.find(phrase) != std::string::npos) return true;
  }
  return false;
}

std::string_view side_word(model::Side side) { return side == model::Side::old_side ? "LEFT" : "RIGHT"; }

}  // namespace

std::string_view pending_review_query() { return pending_query; }
std::string_view start_review_mutation() { return start_mutation; }
std::string_view add_thread_mutation() { return thread_mutation; }
std::string_view reply_mutation() { return answer_mutation; }
std::string_view delete_comment_mutation() { return delete_mutation; }

// The returned pointer refers into the answer, so the caller must keep the answer alive while
// using the node.
const json::value* viewer_pending_node(const json::value& answer) {
  auto login = string_at(&answer, {"data", "viewer", "login"});
  if (!login) return nullptr;
  const auto* nodes = walk(&answer, {"data", "repository", "pullRequest", "reviews", "nodes"});
  if (!nodes || !nodes->is_array()) return nullptr;
  for (const auto& node : nodes->as_array()) {
    // An author that is null or has no login gives none here, which cannot equal the login already
    // known to be present.
    if (string_at(&node, {"author", "login"}) == login) return &node;
  }
  return nullptr;
}

PendingReview pending_review_of_pull(const PullRef& pull) {
  const auto answer = run_gh_graphql(pending_query, pull_request_fields(pull));
  auto id = string_at(&answer, {"data", "repository", "pullRequest", "id"});
  if (!id) throw Error("GitHub knows no pull request " + pull_url(pull));
  PendingReview pending{*id, std::nullopt};
  if (const auto* node = viewer_pending_node(answer)) pending.review = string_at(node, {"id"});
  return pending;
}

std::optional<std::uint64_t> pending_comment_count(const PullRef& pull) {
  const auto answer = run_gh_graphql(pending_query, pull_request_fields(pull));
  const auto* node = viewer_pending_node(answer);
  if (!node) return std::nullopt;
  const auto* count = walk(node, {"comments", "totalCount"});
  // The JSON library may hold a non-negative integer as signed or unsigned, so both forms are
  // accepted.
  if (count && count->is_uint64()) return count->as_uint64();
  if (count && count->is_int64() && count->as_int64() >= 0) return static_cast<std::uint64_t>(count->as_int64());
  return 0;
}

std::string start_pending_review(const PullRef& pull, std::string_view pull_node, std::string_view commit) {
  const auto answer = run_gh_graphql(
      start_mutation, {{"pull", std::string(pull_node), false}, {"commit", std::string(commit), false}});
  auto id = string_at(&answer, {"data", "addPullRequestReview", "pullRequestReview", "id"});
  if (!id) throw Error("GitHub started no pending review on " + pull_url(pull));
  return *id;
}

AddedComment add_review_thread(std::string_view review, const ReviewPlace& place, std::string_view body,
                               bool on_file) {
  std::vector<GraphqlField> fields = {
      {"review", std::string(review), false}, {"path", place.path, false}, {"body", std::string(body), false}};
  if (on_file) {
    fields.push_back({"subject", "FILE", false});
  } else {
    // The flag is true for the line numbers, which the mutation declares as Int, and false for the
    // text fields.
    fields.push_back({"line", std::to_string(place.end), true});
    fields.push_back({"side", std::string(side_word(place.side)), false});
    if (place.start < place.end) {
      fields.push_back({"startLine", std::to_string(place.start), true});
      fields.push_back({"startSide", std::string(side_word(place.side)), false});
    }
  }
  const auto answer = run_gh_graphql(thread_mutation, fields);
  const auto* nodes = walk(&answer, {"data", "addPullRequestReviewThread", "thread", "comments", "nodes"});
  // An absent or empty node list leaves this null, which string_at turns into a missing url and so
  // into the error below.
  const json::value* first = nodes && nodes->is_array() && !nodes->as_array().empty() ? &nodes->as_array()[0] : nullptr;
  auto url = string_at(first, {"url"});
  if (!url) throw Error("GitHub took no comment on " + place.path);
  return {*url, string_at(first, {"id"})};
}

PostedComment reply_in_review_thread(const PullRef& pull, std::string_view commit, std::string_view thread,
                                     std::string_view body) {
  auto review = review_to_use(pull, commit);
  const auto answer = run_gh_graphql(
      answer_mutation,
      {{"review", review, false}, {"thread", std::string(thread), false}, {"body", std::string(body), false}});
  const auto* comment = walk(&answer, {"data", "addPullRequestReviewThreadReply", "comment"});
  auto url = string_at(comment, {"url"});
  if (!url) throw Error("GitHub took no answer in the thread");
  return {std::move(review), *url, string_at(comment, {"id"}), false};
}

std::string file_fallback_body(const ReviewPlace& place, std::string_view body) {
  const char letter = place.side == model::Side::old_side ? 'L' : 'R';
  std::string text = place.start == place.end
                         ? "Line " + std::string(1, letter) + std::to_string(place.start)
                         : "Lines " + std::string(1, letter) + std::to_string(place.start) + " to " +
                               std::string(1, letter) + std::to_string(place.end);
  text += ":\n\n";
  // Code that is absent or only whitespace gets no fenced block; the body then follows the label
  // directly.
  if (place.code && !text::trim(*place.code).empty()) {
    // Only trailing whitespace is cut, one character at a time, so the first line keeps its
    // indentation and no blank lines stand before the closing fence.
    std::string_view code = *place.code;
    while (!code.empty() && text::trim(code.substr(code.size() - 1)).empty()) code.remove_suffix(1);
    // Code that holds a fence of its own (a Markdown file's lines) would close a plain one.
    const std::string fence = markdown::code_fence_for(code);
    text += fence + "\n" + std::string(code) + "\n" + fence + "\n\n";
  }
  text += body;
  return text;
}

PostedComment comment_on_lines(const PullRef& pull, std::string_view commit, const ReviewPlace& place,
                               std::string_view body) {
  // Settled outside the try, so a failure to find or start the review is never taken for refused
  // lines, and both attempts use the same review.
  auto review = review_to_use(pull, commit);
  try {
    auto added = add_review_thread(review, place, body, false);
    return {std::move(review), std::move(added.url), std::move(added.node), false};
  } catch (const Error& error) {
    // Other failures go on to the caller; posting on the file would not answer them.
    if (!lines_refused(error)) throw;
  }
  // The review id is still intact here, since the move in the try block happens only after the
  // thread was added.
  auto added = add_review_thread(review, place, file_fallback_body(place, body), true);
  return {std::move(review), std::move(added.url), std::move(added.node), true};
}

PostedComment comment_on_file(const PullRef& pull, std::string_view commit, std::string_view path,
                              std::string_view body) {
  auto review = review_to_use(pull, commit);
  // Only the path is set, because a thread on the file sends neither lines nor side.
  ReviewPlace place;
  place.path = std::string(path);
  auto added = add_review_thread(review, place, body, true);
  return {std::move(review), std::move(added.url), std::move(added.node), true};
}

void delete_pending_comment(std::string_view node) {
  run_gh_graphql(delete_mutation, {{"comment", std::string(node), false}});
}

bool delete_posted_comment(const PullRef& pull, const std::optional<std::string>& node, std::string_view url) {
  // A known node id skips fetching the threads altogether; otherwise the first comment whose url
  // matches exactly supplies it.
  auto id = node;
  if (!id) {
    for (const auto& thread : fetch_review_threads(pull)) {
      for (const auto& comment : thread.comments) {
        if (!id && comment.url == url) id = comment.id;
      }
    }
  }
  if (!id) return false;
  delete_pending_comment(*id);
  return true;
}

}  // namespace zenip::github
