#pragma once
// The server state of reviews: a review is a page of a book whose front matter names
// a branch or a pull request (review_pages/review_pages.hpp); nothing else about it is
// stored. These operations read the review of a named page, complete its computed
// review (review/open_review.hpp) with what only the state knows (the conversations
// on its lines, the pending GitHub drafts), read its files, and write its `Reviewed`
// and `Done` properties.
//
// Each takes the state lock only to find and copy; git, gh and file work run without
// it (call them on the blocking pool). The review cache has its own locks.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "git/choice.hpp"
#include "model/conversations/comment.hpp"
#include "model/reviews/github_thread.hpp"
#include "model/shared/reference.hpp"
#include "review/open_review.hpp"
#include "review/place_threads.hpp"
#include "server/review_pages/review_pages.hpp"

namespace zenip::server {

class ServerState;

struct PageReview {
  std::string document_id;
  ReviewPage review;
};

// "{} is no review page, its front matter has no `Review: branch` or `Review: pull`"
// (after the cache forgets the page), or the page service's errors.
PageReview review_of_page(ServerState& state, std::string_view document, std::string_view page);

review::ReviewPageProperties review_properties(const ReviewPage& review);

// The computed review of the page (shared with the review cache, never copied) with
// its threads placed and, for a pull request, its drafts, GitHub threads and no_git.
struct DiffState {
  PageReview page;
  std::shared_ptr<const model::ReviewScope> scope;
  std::vector<model::ReviewThreadPlace> threads;
  std::vector<model::GithubDraft> drafts;
  std::vector<model::GithubThread> github_threads;
  bool no_git = false;
};
DiffState review_diff_state(ServerState& state, std::string_view document, std::string_view page);
// The answer of `review.diff`: the scope with the state's parts in their places.
model::ReviewScope diff_state_scope(const DiffState& diff);

// A reference that names lines of a file with a side becomes a place; others none.
std::optional<review::ThreadReference> thread_place_of_reference(const std::string& thread,
                                                                  const std::optional<std::string>& message,
                                                                  const model::Reference& reference);

// The references of the document's threads shown on the page, in store order: every
// one of the review's own conversation, the first of any other thread naming the page.
std::vector<review::ThreadReference> review_thread_references(ServerState& state, std::string_view document_id,
                                                              std::string_view page,
                                                              const std::optional<std::string>& conversation);

// A file of the reviewed repository, from the worktree or at a commit. Refuses
// absolute paths and ".." steps ("{} is no path inside the repository"), a commit
// that begins with "-", and a worktree file whose real path leaves the repository
// ("{} lies outside the repository").
std::string review_file_text(const git::GitChoice& choice, const ReviewPage& review,
                             const std::optional<std::string>& commit, std::string_view path);

// The full commit of the review's branch head (`Branch`, else HEAD).
std::string review_head_commit(const git::GitChoice& choice, const ReviewPage& review);

// The branch's head when `page` is a review whose worktree holds another commit and
// `file` lies in its repository: the commit whose lines the new side shows. None
// otherwise, and when anything of it cannot be read.
std::optional<std::string> review_new_side_commit(ServerState& state, std::string_view document,
                                                  std::string_view page, const std::filesystem::path& file);

// Sets (or with none removes) a front matter property of a review page, through the
// page property service (the human's change).
void write_review_property(ServerState& state, std::string_view document_id, std::string_view page,
                           std::string_view name, const std::optional<std::string>& value);

// `review_changed` (transient) for the page, with its document's session.
void notify_review_changed(ServerState& state, std::string_view document_id, std::string_view page);

// review.read: writes `Reviewed` (7 characters), answers the full commit.
std::string handle_review_read(ServerState& state, std::string_view document, std::string_view page);

}  // namespace zenip::server
