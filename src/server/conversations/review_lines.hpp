#pragma once
// Messages on lines of a review: the first comment on lines of a review page that names
// no conversation starts the review's conversation (titled after the review) and names
// it in the page's `Conversation`, so later comments on its lines become replies in it;
// a message of the human on those lines notes the commit as read (`Reviewed`); lines
// on the new side that name no commit are read where the review's new side stands.
//
// Writing a page's properties and reading a review are the reviews' side, which stands
// above the conversations: it hands its operations in through ReviewPageWrites, a
// member of the server's Features made with the server.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversations/comment.hpp"
#include "model/pages/page_params.hpp"
#include "model/shared/reference.hpp"
#include "server/review_pages/review_pages.hpp"

namespace zenip::server {

class ServerState;

struct ReviewPageWrites {
  // `page.property`; fails with its error.
  std::function<void(ServerState&, const model::PagePropertyParams&)> write_property;
  // `review.read` of the page: its `Reviewed` becomes the branch's head; fails with its error.
  std::function<void(ServerState&, std::string_view document, std::string_view page)> read_review;
  // The commit that holds the new side of the review on `page` for `file`: the branch's
  // head while the worktree holds another commit (the files on disk are then not the
  // branch's); none while it holds the head (its files, changes and all, are the new
  // side), for a page that is no review or a file outside its repository. Never fails.
  std::function<std::optional<std::string>(ServerState&, std::string_view document, std::string_view page,
                                           const std::filesystem::path& file)>
      new_side_commit;
};

// The review back when some reference is a line reference (is_line_reference of
// message_references.hpp); else none.
std::optional<ReviewPage> review_for_line_references(std::optional<ReviewPage> review,
                                                     const std::vector<model::Reference>& references);

// "Review #{}" of a pull request with a number; else "Review {}" of the branch, "HEAD"
// when the page names none.
std::string review_thread_title(const ReviewPage& review);

// Names the thread as the page's `Conversation`, written as the message's author did;
// fails with the error of `page.property`.
void set_conversation_property(ServerState& state, std::string_view document_id, std::string_view page,
                               std::string_view thread_id, model::Author author);

// After a message of the human on lines (its first line reference counts): every page
// of the thread's context that is a branch review naming this thread as its
// conversation takes the head as read. Never fails: what goes wrong is logged.
void mark_review_lines_read(ServerState& state, const model::Comment& thread,
                            const std::vector<model::Reference>& references);

}  // namespace zenip::server
