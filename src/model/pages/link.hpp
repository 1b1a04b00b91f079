#pragma once
// Link previews: the params of `link.unfurl`, its answer, and the card a lookup
// builds (links/unfurl.hpp). Absent fields and empty lists are left out when written.
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"

namespace zenip::model {

struct UnfurlParams {
  std::string url;     // as the page or message has it
  bool fresh = false;  // forget the kept answer first
  bool operator==(const UnfurlParams&) const = default;
};
const record::Struct& describe(record::Tag<UnfurlParams>);

// `link.kinds`: the links a page or message holds, asked at once before any unfurl.
struct LinkKindsParams {
  std::vector<std::string> urls;
  bool operator==(const LinkKindsParams&) const = default;
};
const record::Struct& describe(record::Tag<LinkKindsParams>);

struct CardFact {
  std::string kind;  // person, time, branch, diff, checks, review, label, comments, files, kind, size
  std::string text;
  std::optional<std::string> color;
  bool operator==(const CardFact&) const = default;
};
const record::Struct& describe(record::Tag<CardFact>);

struct CardJob {
  std::string name;
  std::string result;  // failure, running, success, skipped
  bool operator==(const CardJob&) const = default;
};
const record::Struct& describe(record::Tag<CardJob>);

struct LinkCard {
  std::optional<std::string> place;
  std::optional<std::string> tone;
  std::vector<CardFact> facts;
  std::optional<std::string> body;
  std::vector<CardJob> jobs;
  std::optional<std::string> image;  // /api/link-image/<name>
  std::optional<std::string> icon;   // /api/link-image/<name>
  bool operator==(const LinkCard&) const = default;
};
const record::Struct& describe(record::Tag<LinkCard>);

struct UnfurlResult {
  std::optional<std::string> title;
  std::optional<std::string> state;
  std::optional<std::string> error;
  bool pending = false;
  std::optional<LinkCard> card;
  bool operator==(const UnfurlResult&) const = default;
};
const record::Struct& describe(record::Tag<UnfurlResult>);

}  // namespace zenip::model

// Their codecs are made in model/pages/link.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UnfurlParams);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CardFact);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::CardJob);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LinkCard);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::UnfurlResult);
