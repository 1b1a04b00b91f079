#pragma once
// The parameter records of the review methods, read by the server and written by the
// command line. Two records carry the name ReviewParams: the one of `review.open` and
// `review.show`, and the one of `review.diff` and `review.text`.
#include <filesystem>
#include <optional>
#include <string>

#include "core/record.hpp"
#include "model/shared/reference.hpp"

namespace zenip::model {

// `review.open` and `review.show`.
struct ReviewParams {
  std::string document;
  std::optional<std::string> page;
  std::optional<std::filesystem::path> repo;
  std::optional<std::string> branch;
  std::optional<std::string> base;
  std::optional<std::string> parent;
  std::optional<std::string> title;
  std::optional<std::string> thread;
  std::optional<std::string> pr;
  bool operator==(const ReviewParams&) const = default;
};
const record::Struct& describe(record::Tag<ReviewParams>);

// `review.diff` and `review.text`.
struct ReviewFileParams {
  std::string document;
  std::string page;
  std::optional<std::string> commit;
  std::optional<std::string> path;
  bool operator==(const ReviewFileParams&) const = default;
};
const record::Struct& describe(record::Tag<ReviewFileParams>);

// `review.read`, `review.done` and the GitHub comment methods of a review.
struct PullParams {
  std::string document;
  std::string page;
  std::optional<bool> done;
  std::optional<std::string> message;
  std::optional<RefInput> place;  // where a GitHub comment stands
  std::optional<std::string> thread;
  std::optional<std::string> body;
  bool as_diff = false;
  bool operator==(const PullParams&) const = default;
};
const record::Struct& describe(record::Tag<PullParams>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/review_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ReviewFileParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PullParams);
