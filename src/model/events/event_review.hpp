#pragma once
// Event payloads about reviews: a branch review submitted, a colleague's pull request
// reviewed, the work handed back to the agent, and a review page whose state changed
// outside it. Each is a variant of EventPayload (model/events/event.hpp).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/enums.hpp"

namespace zenip::model {

// "branch_review_submitted": the human submitted the review of a branch.
struct BranchReviewSubmitted {
  std::string page;                // the review page
  std::optional<Verdict> verdict;  // written as null when the human chose none
  std::string summary;             // the review's conversation, whose message holds the summary
  std::vector<std::string> comments;  // conversations opened for comments on lines
  std::vector<std::string> messages;  // messages of the review's conversation holding line comments
  std::optional<std::string> summary_message;  // the reply with the summary, unless it is the first message
  std::optional<std::string> head;             // the head commit the review saw
  // Each pending comment's id, which ends with the submission, with the id of the
  // message it became: an agent that held the pending thread finds it again.
  std::map<std::string, std::string> moved;
  bool operator==(const BranchReviewSubmitted&) const = default;
};
const record::Struct& describe(record::Tag<BranchReviewSubmitted>);

// "pull_review_done": the human marked the review of a pull request done.
struct PullReviewDone {
  std::string page;
  std::optional<std::string> conversation;
  std::string line;  // the report for the agent: the worktree's state and what to clean up
  bool operator==(const PullReviewDone&) const = default;
};
const record::Struct& describe(record::Tag<PullReviewDone>);

// "review_submitted": the human pressed Send and handed the work back.
struct ReviewSubmitted {
  std::optional<std::string> note;  // written as null when none
  std::uint64_t open_comments = 0;
  bool operator==(const ReviewSubmitted&) const = default;
};
const record::Struct& describe(record::Tag<ReviewSubmitted>);

// "review_changed" (transient): the review page loads its review again.
struct ReviewChanged {
  std::string page;
  bool operator==(const ReviewChanged&) const = default;
};
const record::Struct& describe(record::Tag<ReviewChanged>);

}  // namespace zenip::model

// Their codecs are made in model/events/event_review.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::BranchReviewSubmitted);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PullReviewDone);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewSubmitted);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewChanged);
