#pragma once
// What the pages draw a pull request card from: the data of a `github` block (the pull
// request it names, how often the card refreshes and the kept card when one is fresh),
// and a page's cards of the pull requests its properties name. Only written.
#include <cstdint>
#include <optional>
#include <string>

#include "core/record.hpp"
#include "model/reviews/pull_request.hpp"

namespace zenip::model {

struct PullName {
  std::string repo;  // "owner/name"
  std::uint64_t number = 0;
  std::string url;
  bool operator==(const PullName&) const = default;
};
const record::Struct& describe(record::Tag<PullName>);

// A `github` block's data; every key is written, an absent value as null.
struct PullBlockData {
  std::optional<PullName> pull;  // none: the block names no pull request
  std::uint64_t refresh_ms = 0;
  std::optional<PullStatus> snapshot;  // none: the page asks `github.pull` itself
  bool operator==(const PullBlockData&) const = default;
};
const record::Struct& describe(record::Tag<PullBlockData>);

// A pull request a page's property names, with its card.
struct PagePull {
  PullBlockData card;    // its keys stand in the object
  std::string property;  // as the page writes it
  std::string value;     // the whole text that named it
  bool operator==(const PagePull&) const = default;
};
const record::Struct& describe(record::Tag<PagePull>);

}  // namespace zenip::model

// Their codecs are made in model/reviews/pull_card.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PullName);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PullBlockData);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PagePull);
