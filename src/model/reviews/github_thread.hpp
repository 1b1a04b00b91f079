#pragma once
// A review thread of a pull request as GitHub holds it, shown beside the diff of a
// pull request review (`github_threads`). Flags are written only when true.
#include <cstdint>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/anchor.hpp"

namespace zenip::model {

struct GithubComment {
  std::string id;
  std::string url;
  std::string author;  // "ghost" when GitHub names none
  std::string body;
  std::string created_at;  // as GitHub gives it
  bool pending = false;    // in a review not yet submitted
  bool mine = false;       // written by the signed-in gh user
  bool operator==(const GithubComment&) const = default;
};
const record::Struct& describe(record::Tag<GithubComment>);

struct GithubThread {
  std::string id;
  std::string path;
  Side side = Side::new_side;
  std::uint32_t start = 0;  // 0 on a whole file
  std::uint32_t end = 0;
  std::uint32_t original_start = 0;
  std::uint32_t original_end = 0;
  bool on_file = false;
  bool outdated = false;
  bool resolved = false;
  std::vector<GithubComment> comments;  // never empty
  bool operator==(const GithubThread&) const = default;
};
const record::Struct& describe(record::Tag<GithubThread>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/github_thread.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubComment);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubThread);
