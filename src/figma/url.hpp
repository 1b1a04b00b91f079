#pragma once
// Figma links: the file key out of a link copied from Figma's web app.
#include <optional>
#include <string>
#include <string_view>

namespace zenip::figma {

struct FigmaUrl {
  std::string key;  // the file key
};

// The text trimmed must be Figma's web address ("https://", an optional "www.",
// "figma.com/"), one of the kinds "file", "design", "proto" or "board", "/" and the
// key, which ends at the next "/", "?" or "#". Nothing for any other text.
std::optional<FigmaUrl> parse_figma_url(std::string_view text);

}  // namespace zenip::figma
