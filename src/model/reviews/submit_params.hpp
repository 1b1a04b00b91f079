#pragma once
// The parameters of `review.submit_page`: the human's submit of a branch review page.
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "model/shared/enums.hpp"

namespace zenip::model {

struct SubmitParams {
  std::string document;
  std::string page;
  std::optional<Verdict> verdict;
  std::string summary;
  std::optional<std::vector<std::string>> only;  // absent: every pending comment of the page
  bool operator==(const SubmitParams&) const = default;
};
const record::Struct& describe(record::Tag<SubmitParams>);

// `review.submit`: the work handed back, for a session (id or live name) or for all.
struct HandBackParams {
  std::optional<std::string> session;
  std::optional<std::string> note;
  bool operator==(const HandBackParams&) const = default;
};
const record::Struct& describe(record::Tag<HandBackParams>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/submit_params.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::SubmitParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::HandBackParams);
