#pragma once
// The answers of the github family that are no stored record: the local clone's head
// of a branch (`github.head`), the conversation about failing checks (`github.ask`),
// a comment taken back out of the pending review (`review.github_remove`) and what
// GitHub would get for one (`review.github_preview`).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/conversations/comment.hpp"
#include "model/reviews/pull_request.hpp"

namespace zenip::model {

// `github.head`: the commit the local clone's branch stands at; null when no clone
// known to the server has the branch.
struct GithubHead {
  std::optional<std::string> head;
  bool operator==(const GithubHead&) const = default;
};
const record::Struct& describe(record::Tag<GithubHead>);

// `github.ask`: the conversation started about the checks, its address, and the card
// it was written from (null when the pull request could not be read).
struct GithubAsked {
  Comment comment;
  std::string url;
  std::optional<PullStatus> snapshot;
  bool operator==(const GithubAsked&) const = default;
};
const record::Struct& describe(record::Tag<GithubAsked>);

// `review.github_remove`: always true; a comment that cannot be taken back fails.
struct GithubRemoved {
  bool ok = true;
  bool operator==(const GithubRemoved&) const = default;
};
const record::Struct& describe(record::Tag<GithubRemoved>);

// What GitHub shows under a comment for a permalink to lines of the pull request's
// repository: the lines as the file stands at the link's commit.
struct GithubExcerpt {
  std::string url;
  std::string commit;
  std::string path;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::vector<std::string> lines;
  bool operator==(const GithubExcerpt&) const = default;
};
const record::Struct& describe(record::Tag<GithubExcerpt>);

// `review.github_preview`: the comment's markdown as GitHub gets it, what changed on
// the way, whether it holds a suggestion, the excerpts of its permalinks, and the
// lines a suggestion replaces (none when it is no suggestion or they cannot be read).
struct GithubPreview {
  std::string markdown;
  std::vector<std::string> notes;
  bool suggestion = false;
  std::vector<GithubExcerpt> excerpts;
  std::vector<std::string> replaced;
  bool operator==(const GithubPreview&) const = default;
};
const record::Struct& describe(record::Tag<GithubPreview>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/github_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubHead);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubAsked);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubRemoved);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubExcerpt);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubPreview);
