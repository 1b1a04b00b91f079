#pragma once
// The parameter records of the github methods, read by the server and written by the
// command line. Other families bear the same record names (the review family's
// PullParams, the permission family's AskParams); the C++ names tell them apart.
#include <cstdint>
#include <optional>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

// `github.pull`.
struct GithubPullParams {
  std::string url;
  std::uint64_t max_age_ms = 0;  // absent: always fetched anew
  std::optional<std::string> document;
  bool operator==(const GithubPullParams&) const = default;
};
const record::Struct& describe(record::Tag<GithubPullParams>);

// `github.head`.
struct GithubHeadParams {
  std::string url;
  std::string branch;
  std::optional<std::string> document;
  bool operator==(const GithubHeadParams&) const = default;
};
const record::Struct& describe(record::Tag<GithubHeadParams>);

// `github.ask`.
struct GithubAskParams {
  std::string document;
  std::string page;
  std::optional<std::string> block;
  std::string url;
  bool operator==(const GithubAskParams&) const = default;
};
const record::Struct& describe(record::Tag<GithubAskParams>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/github_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubPullParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubHeadParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GithubAskParams);
