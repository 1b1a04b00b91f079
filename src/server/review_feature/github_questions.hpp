#pragma once
// Questions the human asks from a pull request's page on GitHub through the browser
// extension. A question on lines of a file in the pull request's diff becomes a message
// on the review page zenip keeps for that pull request (through `comment.add`, so it
// joins the review's conversation when there is one), for the agent of that
// conversation; the extension then follows the conversation's messages.
//
// Errors carry a code in their body: "invalid" for a question that cannot be asked,
// "no_review" when no open review page names the pull request. Errors of the review's
// diff and of `comment.add` pass through as they are.
//
// Each runs git and reads books: call them on the blocking pool. The state lock is taken
// only inside the operations they call.
#include <optional>
#include <string>
#include <string_view>

#include "github/pull_ref.hpp"
#include "model/conversations/comment.hpp"
#include "model/reviews/extension_question.hpp"
#include "server/review_pages/review_pages.hpp"

namespace zenip::server {

class ServerState;

model::AskAnswer ask_from_github(ServerState& state, const model::Question& question);
model::ConversationAnswer extension_conversation_state(ServerState& state, std::string_view pull,
                                                       std::string_view since);

struct PullReviewPage {
  std::string document_id;
  std::string page;
  ReviewPage review;
};
// The first review page of the pull request among the books of the open documents that
// is not done; else "No review of {}#{} is open in zenip." ("no_review").
PullReviewPage open_review_of_pull(ServerState& state, const github::PullRef& pull);

// The conversation the page's `Conversation` names, unless it is missing or pending.
std::optional<model::Comment> review_conversation(ServerState& state, const ReviewPage& review);

// GitHub's anchor of a file in a pull request's diff: "diff-" and the lower-case hex
// SHA-256 of its path.
std::string github_file_anchor(std::string_view path);

}  // namespace zenip::server
