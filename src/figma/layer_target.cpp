/*
 * Matches text naming a layer against a list of layers, by key first and by node id last.
 * find_layer_target drives the tries: trimmed_path normalises both sides of the key comparison,
 * while node_text_of normalises only the given part before layer_candidates compares it with the
 * stored ids. Layers are returned as copies, and nothing is kept between calls.
 */
#include "figma/layer_target.hpp"

#include "core/text.hpp"

namespace zenip::figma {
namespace {

// A key with the blanks around each of its slashes taken off.
std::string trimmed_path(std::string_view key) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = key.find('/', start);
    const std::string_view piece = key.substr(start, slash == std::string_view::npos ? key.npos : slash - start);
    // Added for each piece after the first, so empty pieces keep their slash: "Card / Button"
    // gives "Card/Button" and "a//b" stays "a//b".
    if (start > 0) out += '/';
    out += text::trim(piece);
    if (slash == std::string_view::npos) return out;
    start = slash + 1;
  }
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement is never scanned again; `from`
  // must not be empty.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string node_text_of(std::string_view part) {
  std::string node(text::trim(part));
  replace_all(node, "%3A", ":");
  replace_all(node, "%3B", ";");
  replace_all(node, "-", ":");
  return node;
}

std::vector<FigmaLayer> layer_candidates(const std::vector<FigmaLayer>& layers, std::string_view node) {
  std::vector<FigmaLayer> found;
  // The leading ";" makes the match start at a whole id: "5:7" fits "I1:2;5:7" but not
  // "I1:2;15:7".
  const std::string tail = ";" + std::string(node);
  for (const auto& layer : layers) {
    if (!layer.node_id) continue;
    if (*layer.node_id == node || layer.node_id->ends_with(tail)) found.push_back(layer);
  }
  return found;
}

LayerTarget find_layer_target(const std::vector<FigmaLayer>& layers, std::string_view part) {
  for (const auto& layer : layers) {
    // The first match wins, so a key that occurs twice always yields the earlier layer.
    if (layer.key == part) return {LayerTarget::Kind::found, {layer}};
  }
  const std::string path = trimmed_path(part);
  for (const auto& layer : layers) {
    if (trimmed_path(layer.key) == path) return {LayerTarget::Kind::found, {layer}};
  }
  auto candidates = layer_candidates(layers, node_text_of(part));
  if (candidates.empty()) return {};
  if (candidates.size() == 1) return {LayerTarget::Kind::found, std::move(candidates)};
  return {LayerTarget::Kind::several, std::move(candidates)};
}

std::vector<std::string> layer_key_list(const std::vector<FigmaLayer>& layers) {
  std::vector<std::string> keys;
  keys.reserve(layers.size());
  for (const auto& layer : layers) keys.push_back("`" + layer.key + "`");
  return keys;
}

std::vector<std::string> close_layer_keys(const std::vector<FigmaLayer>& layers, std::string_view needle,
                                          std::size_t limit) {
  std::vector<std::string> keys;
  if (needle.empty()) return keys;
  for (const auto& layer : layers) {
    if (keys.size() == limit) break;
    if (text::lower_case_text(layer.key).find(needle) != std::string::npos) keys.push_back("`" + layer.key + "`");
  }
  return keys;
}

}  // namespace zenip::figma
