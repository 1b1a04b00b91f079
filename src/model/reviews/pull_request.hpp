#pragma once
// A pull request as GitHub knows it, for a page's pull request block and the answers
// about pull requests: its state, its reviewers and the checks of its head commit.
// Only written; every key is written, an absent value as null. Times taken over from
// GitHub stay GitHub's text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

enum class PullState { draft, ready, approved, changes_requested, merged, closed };
const record::Enum& describe(record::Tag<PullState>);

// `requested`: asked to review, no review yet; `commented`: reviewed with comments only.
enum class ReviewerState { approved, changes_requested, commented, requested };
const record::Enum& describe(record::Tag<ReviewerState>);

enum class CheckState { failure, cancelled, running, queued, neutral, success, skipped };
const record::Enum& describe(record::Tag<CheckState>);

struct Reviewer {
  std::string name;  // a login, or a team's name
  std::optional<std::string> url;
  std::optional<std::string> avatar;
  ReviewerState state = ReviewerState::requested;
  bool bot = false;
  bool team = false;  // only a review request can name a team
  bool operator==(const Reviewer&) const = default;
};
const record::Struct& describe(record::Tag<Reviewer>);

// A check run, or a commit status (named by its context), of the head commit.
struct CheckRun {
  std::string name{};
  std::optional<std::string> workflow{};
  CheckState state = CheckState::queued;
  std::optional<std::string> url{};
  std::optional<std::string> started_at{};    // as GitHub gives it
  std::optional<std::string> completed_at{};  // as GitHub gives it
  std::optional<std::string> description{};  // a commit status's short text
  bool operator==(const CheckRun&) const = default;
};
const record::Struct& describe(record::Tag<CheckRun>);

struct PullStatus {
  std::uint64_t age_ms = 0;  // how old the fetched data is
  std::optional<std::string> local_head;  // the local repository's commit of the head branch
  std::string repo;  // "owner/name"
  std::uint64_t number = 0;
  std::string url;
  std::string title;
  std::optional<std::string> author;
  std::string base;
  std::string head;
  std::optional<std::string> commit;
  std::optional<std::string> committed_at;  // as GitHub gives it
  PullState status = PullState::ready;
  std::vector<Reviewer> reviewers;
  std::vector<CheckRun> checks;
  bool operator==(const PullStatus&) const = default;
};
const record::Struct& describe(record::Tag<PullStatus>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/pull_request.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PullState);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewerState);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CheckState);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::Reviewer);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CheckRun);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PullStatus);
