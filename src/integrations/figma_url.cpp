/*
 * Pulls a Figma file key and node id out of text by plain searches, without a full URL parser.
 * Whether the host marker occurs decides the way: with it the text is read as a link, without it
 * as a bare key. A link can yield an empty or odd key, so is_folder_key is the separate test for
 * using a key as a folder name.
 */
#include "integrations/figma_url.hpp"

#include <array>

#include "core/text.hpp"

namespace zenip::integrations {
namespace {

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The search goes on after the inserted text, so a replacement is not replaced again. `from` must
// not be empty, or the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// "node-id=12-345&t=x" gives "12:345"; "node-id=" with nothing after it gives an empty id, not
// none.
std::optional<std::string> node_id_of(std::string_view text) {
  static constexpr std::string_view marker = "node-id=";
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view value = text.substr(at + marker.size());
  value = value.substr(0, value.find('&'));
  std::string id(value);
  replace_all(id, "%3A", ":");
  replace_all(id, "%3B", ";");
  replace_all(id, "-", ":");
  return id;
}

}  // namespace

std::optional<FigmaUrl> parse_figma_url(std::string_view text) {
  text = text::trim(text);
  const auto marker = text.find(figma_host_marker);
  if (marker == std::string_view::npos) {
    if (text.empty()) return std::nullopt;
    for (char c : text) {
      if (!is_ascii_alnum(c)) return std::nullopt;
    }
    return FigmaUrl{std::string(text), std::nullopt};
  }
  std::string_view path = text.substr(marker + figma_host_marker.size());
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  static constexpr std::array<std::string_view, 4> kinds{"file", "design", "proto", "board"};
  const std::string_view kind = path.substr(0, slash);
  bool known = false;
  for (auto k : kinds) known = known || kind == k;
  if (!known) return std::nullopt;
  std::string_view key = path.substr(slash + 1);
  key = key.substr(0, key.find('/'));
  return FigmaUrl{std::string(key), node_id_of(text)};
}

bool is_folder_key(std::string_view key) {
  return !key.empty() && key != "." && key != ".." && key.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace zenip::integrations
