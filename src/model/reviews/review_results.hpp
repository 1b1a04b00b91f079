#pragma once
// The answers of the review methods but `review.diff` (which answers the computed
// review, model/reviews/review_scope.hpp, as it is) and `review.submit_page` (the thread, as
// the conversation methods answer it). `review.show` is the review rewritten for
// agents: each diff line one text with its mark, the threads with their bodies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/reviews/review_scope.hpp"

namespace zenip::model {

// `review.submit`: how many conversations of the session stay open.
struct ReviewSubmitResult {
  std::uint64_t open_comments = 0;
  bool operator==(const ReviewSubmitResult&) const = default;
};
const record::Struct& describe(record::Tag<ReviewSubmitResult>);

// `review.open`: the new review page, and for a pull request the worktree and branch
// it was checked out into.
struct ReviewOpenResult {
  std::string page;
  std::string path;
  std::string url;
  std::optional<std::string> worktree;
  std::optional<std::string> branch;
  bool operator==(const ReviewOpenResult&) const = default;
};
const record::Struct& describe(record::Tag<ReviewOpenResult>);

// One hunk of `review.show`: each line its text after "+", "-" or " ".
struct ReviewShowHunk {
  std::uint32_t old_start = 0;
  std::uint32_t new_start = 0;
  std::vector<std::string> lines;
  bool operator==(const ReviewShowHunk&) const = default;
};
const record::Struct& describe(record::Tag<ReviewShowHunk>);

struct ReviewShowFile {
  std::string path;
  std::string status;  // git's one-letter status
  std::uint32_t add = 0;
  std::uint32_t del = 0;
  std::vector<ReviewShowHunk> hunks;
  std::optional<std::string> old_path;
  bool binary = false;
  bool large = false;
  bool operator==(const ReviewShowFile&) const = default;
};
const record::Struct& describe(record::Tag<ReviewShowFile>);

// A conversation on the review's lines: the review's own conversation shows the
// message that names the lines, any other open thread its first message and how many
// replies it has.
struct ReviewShowThread {
  std::string id;
  std::string path;
  std::string side;  // "new" or "old"
  std::uint32_t start_line = 0;
  std::uint32_t end_line = 0;
  bool outdated = false;
  std::string body;
  std::optional<std::string> message;
  std::optional<std::uint64_t> replies;
  bool operator==(const ReviewShowThread&) const = default;
};
const record::Struct& describe(record::Tag<ReviewShowThread>);

struct ReviewShowSince {
  std::string from;
  bool rewritten = false;
  std::vector<ReviewCommit> commits;
  std::vector<ReviewShowFile> files;
  bool operator==(const ReviewShowSince&) const = default;
};
const record::Struct& describe(record::Tag<ReviewShowSince>);

// `review.show`.
struct ReviewShowResult {
  std::string page;
  std::string repo;
  ReviewRef branch;
  ReviewRef base;
  std::string merge_base;
  std::vector<ReviewCommit> commits;
  std::vector<ReviewShowFile> files;
  std::vector<ReviewShowThread> threads;
  std::optional<std::string> conversation;
  std::optional<std::string> reviewed;
  std::vector<ReviewShowFile> uncommitted;  // left out when nothing is uncommitted
  std::optional<ReviewShowSince> since;
  bool operator==(const ReviewShowResult&) const = default;
};
const record::Struct& describe(record::Tag<ReviewShowResult>);

// `review.text`: a file of the reviewed repository.
struct ReviewTextResult {
  std::string text;
  bool operator==(const ReviewTextResult&) const = default;
};
const record::Struct& describe(record::Tag<ReviewTextResult>);

// `review.read`: the full commit now marked read.
struct ReviewReadResult {
  std::string reviewed;
  bool operator==(const ReviewReadResult&) const = default;
};
const record::Struct& describe(record::Tag<ReviewReadResult>);

// `review.done`: always {"ok": true}.
struct ReviewDoneResult {
  bool ok = true;
  bool operator==(const ReviewDoneResult&) const = default;
};
const record::Struct& describe(record::Tag<ReviewDoneResult>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/review_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewSubmitResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewOpenResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewShowHunk);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewShowFile);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewShowThread);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewShowSince);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewShowResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewTextResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewReadResult);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewDoneResult);
