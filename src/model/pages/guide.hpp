#pragma once
// Starting an agent for the human: the parameters of `tour.guide` and
// `document.start_agent`, and the answer that says where the agent runs.
#include <optional>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

// `tour.guide`: the agent tool to start as the tour's guide, by its id.
struct GuideParams {
  std::string agent;
  bool operator==(const GuideParams&) const = default;
};
const record::Struct& describe(record::Tag<GuideParams>);

// `document.start_agent`: the agent tool to start for a document of a session (its
// record is named StartParams in errors).
struct DocumentStartParams {
  std::string document;
  std::string agent;
  bool operator==(const DocumentStartParams&) const = default;
};
const record::Struct& describe(record::Tag<DocumentStartParams>);

// Where a started agent runs: "herdr" with its `pane`, or "terminal" with `herdr`, why
// herdr was not used.
struct GuideStart {
  std::string agent;
  std::string place;
  std::optional<std::string> pane;
  std::optional<std::string> herdr;
  bool operator==(const GuideStart&) const = default;
};
const record::Struct& describe(record::Tag<GuideStart>);

}  // namespace zenip::model

// Their codecs are made in model/pages/guide.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GuideParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::DocumentStartParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::GuideStart);
