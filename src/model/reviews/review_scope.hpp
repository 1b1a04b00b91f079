#pragma once
// A computed review: what a branch (or a pull request's worktree) changes against its
// base, what is not committed yet, what changed since the human last read it, where
// the conversations stand on its lines, and the pull request's side. `review.diff`
// answers this record as it is; `review.show` rewrites it for agents.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/record.hpp"
#include "model/shared/anchor.hpp"
#include "model/reviews/github_thread.hpp"
#include "model/questions/question.hpp"
#include "model/reviews/review_diff.hpp"

namespace zenip::model {

struct ReviewRef {
  std::string name;
  std::string sha;
  bool operator==(const ReviewRef&) const = default;
};
const record::Struct& describe(record::Tag<ReviewRef>);

struct ReviewCommit {
  std::string sha;
  std::string subject;
  bool operator==(const ReviewCommit&) const = default;
};
const record::Struct& describe(record::Tag<ReviewCommit>);

struct ReviewSince {
  std::string from;
  std::vector<ReviewCommit> commits;
  std::vector<DiffFile> files;
  bool rewritten = false;  // `from` is no ancestor of the branch: it was rewritten
  bool operator==(const ReviewSince&) const = default;
};
const record::Struct& describe(record::Tag<ReviewSince>);

// Where one reference of a message stands now.
struct ReviewThreadPlace {
  std::string comment;                 // the conversation
  std::optional<std::string> message;  // the reply, none for the first message
  std::uint32_t n = 0;
  std::string part;  // "commits", "since" or "worktree"
  std::string path;  // relative to the root
  Side side = Side::new_side;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool outdated = false;
  bool operator==(const ReviewThreadPlace&) const = default;
};
const record::Struct& describe(record::Tag<ReviewThreadPlace>);

struct PullBehind {
  std::string sha;  // the fetched pull request head
  bool rewritten = false;
  bool operator==(const PullBehind&) const = default;
};
const record::Struct& describe(record::Tag<PullBehind>);

struct ReviewPull {
  std::uint64_t number = 0;
  std::string url;
  std::optional<std::string> done;
  std::optional<PullBehind> behind;
  std::vector<GithubDraft> drafts;
  std::vector<GithubThread> github_threads;
  bool no_git = false;
  bool operator==(const ReviewPull&) const = default;
};
const record::Struct& describe(record::Tag<ReviewPull>);

struct ReviewScope {
  std::filesystem::path root;
  std::string kind;
  ReviewRef branch;
  ReviewRef base;
  std::string merge_base;
  std::optional<std::string> reviewed;
  std::vector<ReviewCommit> commits;
  std::vector<DiffFile> files;
  std::optional<std::vector<DiffFile>> uncommitted;
  std::optional<ReviewSince> since;
  std::vector<ReviewThreadPlace> threads;
  std::optional<ReviewPull> pull;
  bool operator==(const ReviewScope&) const = default;
};
const record::Struct& describe(record::Tag<ReviewScope>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/review_scope.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewRef);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewCommit);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewSince);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewThreadPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PullBehind);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewPull);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewScope);
