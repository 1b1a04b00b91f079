/*
 * Builds the JSON that describes one review page: what a branch changed against its base, and the
 * threads placed on those changes. handle_review_show fetches the page's diff state once, turns
 * its commits and files into JSON through the small helpers, and asks review_thread_json about
 * each thread place. That helper may refuse a place, so the answer can hold fewer threads than the
 * diff state. Optional values get a key only when they are set, so a reader must test for the key
 * and not for null.
 */
#include "server/reviews/review_show.hpp"

#include "core/record.hpp"
#include "model/review_scope.hpp"
#include "server/reviews/reviews.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server {

namespace {

// Puts a one-character sign before each row's text, so an added row "x = 1" becomes "+x = 1". A
// row neither added nor deleted gets a space, which keeps all texts starting at the same column.
json::array diff_line_texts(const std::vector<model::DiffRow>& rows) {
  json::array lines;
  for (const auto& row : rows) {
    char prefix = row.kind == model::RowKind::add ? '+' : row.kind == model::RowKind::del ? '-' : ' ';
    lines.emplace_back(std::string(1, prefix) + row.text);
  }
  return lines;
}

json::array review_hunks_json(const std::vector<model::DiffHunk>& hunks) {
  json::array out;
  for (const auto& hunk : hunks) {
    out.push_back(json::object{
        {"old_start", hunk.old_start}, {"new_start", hunk.new_start}, {"lines", diff_line_texts(hunk.rows)}});
  }
  return out;
}

json::array commits_json(const std::vector<model::ReviewCommit>& commits) {
  json::array out;
  for (const auto& commit : commits) out.push_back(json::object{{"sha", commit.sha}, {"subject", commit.subject}});
  return out;
}

// Gives nothing when the thread should not be shown: its comment is gone, the message its place
// names is gone, or it is closed and not the page's own conversation.
std::optional<json::object> review_thread_json(ServerState& state, const std::optional<std::string>& conversation,
                                               const model::ReviewThreadPlace& place) {
  auto thread = comment_by_id(state, place.comment);
  if (!thread) return std::nullopt;
  json::object out{{"id", place.comment},
                   {"path", place.path},
                   {"side", place.side == model::Side::new_side ? "new" : "old"},
                   {"start_line", place.start},
                   {"end_line", place.end},
                   {"outdated", place.outdated}};
  // The page's own conversation is shown whatever its status, because this branch returns before
  // the open check below.
  if (conversation && *conversation == thread->id) {
    if (!place.message) {
      out["body"] = thread->body;
      return out;
    }
    for (const auto& reply : thread->replies) {
      if (reply.id != *place.message) continue;
      out["body"] = reply.body;
      out["message"] = reply.id;
      return out;
    }
    return std::nullopt;
  }
  // Other threads show only while open, and carry their reply count instead of the replies.
  if (thread->status != model::CommentStatus::open) return std::nullopt;
  out["body"] = thread->body;
  out["replies"] = thread->replies.size();
  return out;
}

}  // namespace

json::array review_files_json(const std::vector<model::DiffFile>& files) {
  json::array out;
  for (const auto& file : files) {
    json::object item{{"path", file.path},
                      {"status", file.status},
                      {"add", file.add},
                      {"del", file.del},
                      {"hunks", review_hunks_json(file.hunks)}};
    if (file.old_path) item["old_path"] = *file.old_path;
    if (file.binary) item["binary"] = true;
    if (file.large) item["large"] = true;
    out.push_back(std::move(item));
  }
  return out;
}

json::value handle_review_show(ServerState& state, std::string_view document, std::string_view page) {
  DiffState diff = review_diff_state(state, document, page);
  // A reference into `diff`, which must therefore outlive every use of `scope` below.
  const model::ReviewScope& scope = *diff.scope;
  const auto& conversation = diff.page.review.conversation;
  json::array threads;
  for (const auto& place : diff.threads) {
    if (auto item = review_thread_json(state, conversation, place)) threads.push_back(std::move(*item));
  }
  json::object answer{{"page", page},
                      {"repo", scope.root.string()},
                      {"branch", json::object{{"name", scope.branch.name}, {"sha", scope.branch.sha}}},
                      {"base", json::object{{"name", scope.base.name}, {"sha", scope.base.sha}}},
                      {"merge_base", scope.merge_base},
                      {"commits", commits_json(scope.commits)},
                      {"files", review_files_json(scope.files)},
                      {"threads", std::move(threads)}};
  if (conversation) answer["conversation"] = *conversation;
  if (scope.reviewed) answer["reviewed"] = *scope.reviewed;
  // An empty list of uncommitted files is left out like a missing one, whereas `since` is sent
  // whenever it is set, even with no files.
  if (scope.uncommitted && !scope.uncommitted->empty()) answer["uncommitted"] = review_files_json(*scope.uncommitted);
  if (scope.since) {
    answer["since"] = json::object{{"from", scope.since->from},
                                   {"rewritten", scope.since->rewritten},
                                   {"commits", commits_json(scope.since->commits)},
                                   {"files", review_files_json(scope.since->files)}};
  }
  return answer;
}

}  // namespace zenip::server
