#pragma once
// The start page's records: the places `start.places` offers for a new document, the
// parameters of `start.create`, and what `start.choose` answers: the document opened
// from the folder picked, or `cancelled` when the human picked none.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/record.hpp"
#include "model/documents/document.hpp"

namespace zenip::model {

struct StartPlace {
  std::string path;                      // absolute; what start.create gets back as `place`
  std::string shown;                     // "~/..." under HOME, else the path
  std::optional<std::uint64_t> sessions;  // the agent tool's sessions here in the last 30 days
  bool repository = false;               // a git repository: the document goes into its docs/
  bool operator==(const StartPlace&) const = default;
};
const record::Struct& describe(record::Tag<StartPlace>);

struct StartPlaces {
  std::vector<StartPlace> places;
  bool operator==(const StartPlaces&) const = default;
};
const record::Struct& describe(record::Tag<StartPlaces>);

// `start.create`.
struct CreateParams {
  std::string place;
  std::string name;
  bool operator==(const CreateParams&) const = default;
};
const record::Struct& describe(record::Tag<CreateParams>);

struct StartCancelled {
  bool cancelled = true;
  bool operator==(const StartCancelled&) const = default;
};
const record::Struct& describe(record::Tag<StartCancelled>);

// Written as the alternative's own object, without a tag.
using StartChoice = std::variant<StartCancelled, DocumentView>;
const record::Union& describe(record::Tag<StartChoice>);

}  // namespace zenip::model

// Their codecs are made in model/documents/start.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StartPlace);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StartPlaces);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CreateParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StartCancelled);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::StartChoice);
