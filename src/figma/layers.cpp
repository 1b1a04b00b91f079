/*
 * Turns an element tree into a flat list of layers with a key, a label and perhaps a node id.
 * read_figma_layers fetches and checks the export, then layers_of picks the first top-level
 * element as root, and the marked elements inside it. Captions are worked out once for the whole
 * document, since make_layer needs those of ancestors and key_segment those of siblings. The
 * helpers above them handle white space together with U+FEFF, and measure text in UTF-16 code
 * units.
 */
#include "figma/layers.hpp"

#include <algorithm>
#include <array>

#include "core/text.hpp"
#include "figma/block_text.hpp"
#include "figma/local_files.hpp"
#include "format/chars.hpp"

namespace zenip::figma {
namespace {

constexpr std::size_t caption_units = 40;
constexpr std::size_t label_text_units = 80;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, 7> text_elements{"p", "b", "i", "br", "em", "span", "strong"};

std::size_t space_or_mark_length(std::string_view text) {
  if (text.starts_with(byte_order_mark)) return byte_order_mark.size();
  return white_space_length(text);
}

std::string_view trim_marks(std::string_view text) {
  while (std::size_t n = space_or_mark_length(text)) text.remove_prefix(n);
  // The end is trimmed by trying suffixes of one to four bytes, the longest a UTF-8 character can
  // be. A suffix counts only when one blank fills it exactly: for U+00A0 (C2 A0) the lone byte A0
  // fails and the two bytes match.
  while (!text.empty()) {
    std::size_t cut = 0;
    for (std::size_t n = 1; n <= 4 && n <= text.size(); ++n) {
      if (space_or_mark_length(text.substr(text.size() - n)) == n) {
        cut = n;
        break;
      }
    }
    if (cut == 0) break;
    text.remove_suffix(cut);
  }
  return text;
}

// Words split at runs of white space and U+FEFF, joined by single spaces.
std::string collapse_marks(std::string_view text) {
  std::string out;
  bool gap = false;
  while (!text.empty()) {
    // A run of blanks only sets `gap`; the space is written once a further character follows.
    // Leading and trailing runs therefore leave nothing behind.
    if (std::size_t n = space_or_mark_length(text)) {
      gap = true;
      text.remove_prefix(n);
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += text.front();
    text.remove_prefix(1);
  }
  return out;
}

std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  // Characters above U+FFFF take a surrogate pair in UTF-16, hence two units.
  for (char32_t c : format::decode_chars(text)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

// The longest beginning of at most `units` UTF-16 code units.
std::string cut_to_units(std::string_view text, std::size_t units) {
  std::u32string kept;
  std::size_t used = 0;
  for (char32_t c : format::decode_chars(text)) {
    const std::size_t width = c > 0xFFFF ? 2 : 1;
    // Stops before a character that would only half fit: with 39 of 40 units used, an emoji of two
    // units is left out and the result has 39.
    if (used + width > units) break;
    used += width;
    kept += c;
  }
  return format::encode_chars(kept);
}

std::vector<std::size_t> element_children(const LayerElement& element) {
  std::vector<std::size_t> out;
  for (const auto& child : element.children) {
    if (const auto* number = std::get_if<std::size_t>(&child)) out.push_back(*number);
  }
  return out;
}

// An empty data-name counts as none. Text serves as the caption only while each direct child is a
// plain text element outside an svg; one `div` child is enough to fall back to the tag name.
// Deeper descendants are not checked, though their text is included.
std::string caption_of(const LayerDocument& document, std::size_t number) {
  const LayerElement& element = document.elements[number];
  if (element.data_name && !element.data_name->empty()) return *element.data_name;
  const std::string text = element_text(document, number);
  const std::string_view trimmed = trim_marks(text);
  if (trimmed.empty()) return element.name;
  for (std::size_t child : element_children(element)) {
    const LayerElement& inner = document.elements[child];
    if (inner.in_svg || std::find(text_elements.begin(), text_elements.end(), inner.name) == text_elements.end()) {
      return element.name;
    }
  }
  return cut_to_units(trimmed, caption_units);
}

bool is_marked(const LayerElement& element) { return element.data_name.has_value() || element.node_id.has_value(); }

// The element's key segment: its caption, with "[n]" when siblings share it.
std::string key_segment(const LayerDocument& document, const std::vector<std::string>& captions, std::size_t number) {
  // Siblings are all element children of the parent, marked or not. Captions Button, Icon, Button
  // give the segments "Button[1]", "Icon" and "Button[2]"; adding a sibling with the same caption
  // can thus change existing keys.
  const auto siblings = element_children(document.elements[document.elements[number].parent]);
  std::size_t same = 0, position = 0;
  for (std::size_t sibling : siblings) {
    if (captions[sibling] != captions[number]) continue;
    ++same;
    if (sibling == number) position = same;
  }
  if (same < 2) return captions[number];
  return captions[number] + "[" + std::to_string(position) + "]";
}

FigmaLayer make_layer(const LayerDocument& document, const std::vector<std::string>& captions, std::size_t root,
                      std::size_t number) {
  std::vector<std::size_t> path;
  // Climbs from the element to the root, so `number` must be the root or lie inside it. Otherwise
  // the walk would reach element 0, which is its own parent, and never end.
  for (std::size_t at = number;; at = document.elements[at].parent) {
    path.push_back(at);
    if (at == root) break;
  }
  std::reverse(path.begin(), path.end());
  FigmaLayer layer;
  std::string label;
  for (std::size_t at : path) {
    if (!layer.key.empty()) layer.key += '/';
    layer.key += key_segment(document, captions, at);
    // The key takes a segment for every element on the path, but the label skips unmarked ones in
    // between, so unnamed wrappers lengthen only the key.
    if (at == root || at == number || is_marked(document.elements[at])) {
      if (!label.empty()) label += " \xE2\x80\xBA ";
      label += captions[at];
    }
  }
  const std::string text = collapse_marks(element_text(document, number));
  // Longer text is left out of the label entirely rather than cut.
  if (!text.empty() && utf16_units(text) <= label_text_units) label += ": \"" + text + "\"";
  layer.label = std::move(label);
  layer.node_id = document.elements[number].node_id;
  return layer;
}

bool lies_in(const LayerDocument& document, std::size_t number, std::size_t root) {
  // Element 0 ends the walk, being the synthetic body. The root itself gives false here, which is
  // why layers_of tests for it separately.
  for (std::size_t at = document.elements[number].parent; at != 0; at = document.elements[at].parent) {
    if (at == root) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> element_captions(const LayerDocument& document) {
  std::vector<std::string> captions;
  captions.reserve(document.elements.size());
  for (std::size_t number = 0; number < document.elements.size(); ++number) {
    captions.push_back(caption_of(document, number));
  }
  return captions;
}

std::vector<FigmaLayer> layers_of(const LayerDocument& document) {
  const auto top = element_children(document.elements.front());
  if (top.empty()) return {};
  // Later top-level elements yield no layers, yet they still count as siblings of the root: two
  // named "Card" make its key "Card[1]".
  const std::size_t root = top.front();
  const auto captions = element_captions(document);
  std::vector<FigmaLayer> layers;
  // Elements are numbered in start-tag order, so everything inside the root has a higher number
  // than the root.
  for (std::size_t number = root; number < document.elements.size(); ++number) {
    const LayerElement& element = document.elements[number];
    const bool layer = number == root || (is_marked(element) && !element.in_svg && lies_in(document, number, root));
    if (layer) layers.push_back(make_layer(document, captions, root, number));
  }
  return layers;
}

std::optional<std::vector<FigmaLayer>> read_figma_layers(std::string_view block_text, const BlockFolders& folders) {
  const FigmaBlock block = parse_figma_block(block_text);
  if (!block.src) return std::nullopt;
  auto text = read_book_file(folders.root, folders.base, *block.src, export_size_limit);
  // Nothing means the export could not be used; an export that reads but holds no element gives an
  // empty list instead.
  if (!text || !text::is_valid_utf8(*text)) return std::nullopt;
  return layers_of(parse_layer_html(*text));
}

}  // namespace zenip::figma
