#pragma once
// The answers of the link family beside `link.unfurl`'s (model/pages/link.hpp): which kind
// of link each of a page's links is looked up as (`link.kinds`), and the pairing of
// the GitHub browser extension (`github_extension.pair`, `unpair`, `status`).
#include <optional>
#include <string>
#include <vector>

#include "core/record.hpp"
#include "core/time.hpp"

namespace zenip::model {

// `link.kinds`: for each link asked, in order, the kind it is looked up as
// ("github_pull", "page", ...), or null where `link.unfurl` answers
// "unsupported_link".
struct LinkKinds {
  std::vector<std::optional<std::string>> kinds;
  bool operator==(const LinkKinds&) const = default;
};
const record::Struct& describe(record::Tag<LinkKinds>);

// `github_extension.status` and `unpair`: when the extension was paired; null when it
// is not.
struct ExtensionStatus {
  std::optional<time::Timestamp> paired_at;
  bool operator==(const ExtensionStatus&) const = default;
};
const record::Struct& describe(record::Tag<ExtensionStatus>);

// `github_extension.pair`: the new key, shown once for the human to give the
// extension, and when it was paired.
struct ExtensionPaired {
  std::string key;
  std::optional<time::Timestamp> paired_at;
  bool operator==(const ExtensionPaired&) const = default;
};
const record::Struct& describe(record::Tag<ExtensionPaired>);

}  // namespace zenip::model

// Their codecs are made in model/pages/link_results.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::LinkKinds);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ExtensionStatus);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::ExtensionPaired);
