/*
 * Peels a trimmed link from the front, scheme, host, then kind, and takes what is left up to the
 * next delimiter as the key.
 */
#include "figma/url.hpp"

#include <array>

#include "core/text.hpp"

namespace zenip::figma {
namespace {

bool consume(std::string_view& text, std::string_view lead) {
  if (!text.starts_with(lead)) return false;
  text.remove_prefix(lead.size());
  return true;
}

}  // namespace

std::optional<FigmaUrl> parse_figma_url(std::string_view text) {
  text = text::trim(text);
  if (!consume(text, "https://") && !consume(text, "http://")) return std::nullopt;
  consume(text, "www.");
  if (!consume(text, "figma.com/")) return std::nullopt;
  static constexpr std::array<std::string_view, 4> kinds{"file/", "design/", "proto/", "board/"};
  bool known_kind = false;
  // Once a kind matches, `||` skips the further `consume` calls, so one kind at most is dropped:
  // `file/design/x` gives the key `design`.
  for (auto kind : kinds) known_kind = known_kind || consume(text, kind);
  if (!known_kind) return std::nullopt;
  std::string_view key = text.substr(0, text.find_first_of("/?#"));
  if (key.empty()) return std::nullopt;
  return FigmaUrl{std::string(key)};
}

}  // namespace zenip::figma
