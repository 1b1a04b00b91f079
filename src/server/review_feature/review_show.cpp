/*
 * Gathers a review page's diff, commits and comments into one answer for an agent. The diff state
 * computed for the page supplies both the scope and the places of its comments; each place is then
 * matched with its stored thread to fetch the text. Files go through the same conversion whether
 * they belong to the branch, the uncommitted changes or the changes since the last reading, so
 * they have one shape in the answer.
 */
#include "server/review_feature/review_show.hpp"

#include "model/reviews/review_scope.hpp"
#include "server/review_feature/reviews.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server {

namespace {

// Puts the sign in front of the text as a unified diff does: an added row "x = 1" becomes "+x =
// 1", a deleted one "-x = 1", and other rows start with a space.
std::vector<std::string> diff_line_texts(const std::vector<model::DiffRow>& rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  for (const auto& row : rows) {
    char prefix = row.kind == model::RowKind::add ? '+' : row.kind == model::RowKind::del ? '-' : ' ';
    lines.push_back(std::string(1, prefix) + row.text);
  }
  return lines;
}

std::vector<model::ReviewShowHunk> review_show_hunks(const std::vector<model::DiffHunk>& hunks) {
  std::vector<model::ReviewShowHunk> out;
  out.reserve(hunks.size());
  for (const auto& hunk : hunks) out.push_back({hunk.old_start, hunk.new_start, diff_line_texts(hunk.rows)});
  return out;
}

// Finds the text for one place on the diff. In the review's own conversation a place stands for a
// single message, so its body is returned whatever the conversation's status; other threads are
// shown just while they are open, with the number of their replies. None means that the place is
// left out of the answer.
std::optional<model::ReviewShowThread> review_show_thread(ServerState& state, const std::optional<std::string>& conversation,
                                                          const model::ReviewThreadPlace& place) {
  auto thread = comment_by_id(state, place.comment);
  if (!thread) return std::nullopt;
  model::ReviewShowThread out{place.comment, place.path, place.side == model::Side::new_side ? "new" : "old",
                              place.start,   place.end,  place.outdated, {}, {}, {}};
  if (conversation && *conversation == thread->id) {
    // A place without a message id belongs to the conversation's opening body, not to one of its
    // replies.
    if (!place.message) {
      out.body = thread->body;
      return out;
    }
    for (const auto& reply : thread->replies) {
      if (reply.id != *place.message) continue;
      out.body = reply.body;
      out.message = reply.id;
      return out;
    }
    // The message the place names is no longer in the conversation, so there is no text to show.
    return std::nullopt;
  }
  if (thread->status != model::CommentStatus::open) return std::nullopt;
  out.body = thread->body;
  out.replies = thread->replies.size();
  return out;
}

}  // namespace

std::vector<model::ReviewShowFile> review_show_files(const std::vector<model::DiffFile>& files) {
  std::vector<model::ReviewShowFile> out;
  out.reserve(files.size());
  for (const auto& file : files) {
    out.push_back({file.path, file.status, file.add, file.del, review_show_hunks(file.hunks), file.old_path,
                   file.binary, file.large});
  }
  return out;
}

model::ReviewShowResult handle_review_show(ServerState& state, std::string_view document, std::string_view page) {
  DiffState diff = review_diff_state(state, document, page);
  // Both references point into `diff`, which therefore has to live until the answer is filled.
  const model::ReviewScope& scope = *diff.scope;
  const auto& conversation = diff.page.review.conversation;
  model::ReviewShowResult answer;
  answer.page = std::string(page);
  answer.repo = scope.root.string();
  answer.branch = scope.branch;
  answer.base = scope.base;
  answer.merge_base = scope.merge_base;
  answer.commits = scope.commits;
  answer.files = review_show_files(scope.files);
  for (const auto& place : diff.threads) {
    // Places without a text to show are skipped, so the answer may hold fewer threads than the
    // diff has places.
    if (auto item = review_show_thread(state, conversation, place)) answer.threads.push_back(std::move(*item));
  }
  answer.conversation = conversation;
  answer.reviewed = scope.reviewed;
  // The uncommitted files, like the changes since the last reading below, stay unset when the
  // scope has none, which differs from an empty list.
  if (scope.uncommitted) answer.uncommitted = review_show_files(*scope.uncommitted);
  if (scope.since) {
    answer.since = model::ReviewShowSince{scope.since->from, scope.since->rewritten, scope.since->commits,
                                          review_show_files(scope.since->files)};
  }
  return answer;
}

}  // namespace zenip::server
