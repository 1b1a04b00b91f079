#pragma once
// The human's own pending review of a pull request on GitHub: finding it, starting it
// at a commit, adding a thread on lines or on a whole file, answering in a thread,
// deleting a pending comment and counting its comments. Comments stay unpublished
// until the human submits the review on GitHub; nothing here submits it. Every call
// goes through the gh runner, one after the other; nothing is kept between calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "github/pull_ref.hpp"
#include "model/questions/question.hpp"

namespace zenip::github {

struct PendingReview {
  std::string pull;                   // the pull request's node id
  std::optional<std::string> review;  // the viewer's own pending review
};

struct ReviewPlace {
  std::string path;
  std::optional<std::string> code;  // the commented lines as the review shows them
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  model::Side side = model::Side::new_side;
};

struct PostedComment {
  std::string review;
  std::string url;
  std::optional<std::string> node;
  bool on_file = false;
};

struct AddedComment {
  std::string url;
  std::optional<std::string> node;
};

std::string_view pending_review_query();
std::string_view start_review_mutation();
std::string_view add_thread_mutation();
std::string_view reply_mutation();
std::string_view delete_comment_mutation();

// The viewer's pending review in an answer of the pending review query (the first of
// its nodes whose author is the viewer), as that node; null when there is none.
const json::value* viewer_pending_node(const json::value& answer);

// Fails "GitHub knows no pull request {}" (its web address) or as the runner does.
PendingReview pending_review_of_pull(const PullRef& pull);
// None when the viewer has no pending review there; its comment count otherwise.
std::optional<std::uint64_t> pending_comment_count(const PullRef& pull);
// Fails "GitHub started no pending review on {}".
std::string start_pending_review(const PullRef& pull, std::string_view pull_node, std::string_view commit);
// Fails "GitHub took no comment on {}" (the path).
AddedComment add_review_thread(std::string_view review, const ReviewPlace& place, std::string_view body,
                               bool on_file);
// Fails "GitHub took no answer in the thread".
PostedComment reply_in_review_thread(const PullRef& pull, std::string_view commit, std::string_view thread,
                                     std::string_view body);
// On lines; when GitHub cannot place the lines (outside the diff), on the whole file
// with the lines named first ("Lines R12 to R15:" and the code).
PostedComment comment_on_lines(const PullRef& pull, std::string_view commit, const ReviewPlace& place,
                               std::string_view body);
// On the whole file.
PostedComment comment_on_file(const PullRef& pull, std::string_view commit, std::string_view path,
                              std::string_view body);
void delete_pending_comment(std::string_view node);
// Deletes a comment just posted: by its node id, else the comment at `url` among the
// pull request's review threads. False when neither names a comment; GitHub's
// failures throw.
bool delete_posted_comment(const PullRef& pull, const std::optional<std::string>& node, std::string_view url);

// The body of a comment moved onto its file: the line label, the code, the body.
std::string file_fallback_body(const ReviewPlace& place, std::string_view body);

}  // namespace zenip::github
