#pragma once
// A small, lenient reader of the HTML an agent exported for a Figma component: the
// element tree with the two attributes that carry Figma's layers, `data-name` and
// `data-node-id`. It follows a few of HTML's rules (comments, void elements, raw-text
// elements, the implicit end of a paragraph, self-closing elements inside an svg) and
// never fails: malformed markup only gives fewer or other elements.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zenip::figma {

struct LayerElement {
  std::string name;  // the tag name, ASCII lower case
  std::vector<std::variant<std::string, std::size_t>> children;  // decoded text, or an element number
  std::optional<std::string> data_name;
  std::optional<std::string> node_id;
  std::size_t parent = 0;
  bool in_svg = false;  // an svg element, or inside one
};

// Element 0 is a synthetic "body" holding the whole text; the others follow in the
// order their start tags appear.
struct LayerDocument {
  std::vector<LayerElement> elements;
};

LayerDocument parse_layer_html(std::string_view html);

// Character references replaced: a few names (case matters) and numbers ("&#65;",
// "&#x41;"), the ";" after them dropped; anything else stays as written.
std::string decode_html_entities(std::string_view text);

// All text inside the element, its descendants' included, in document order.
std::string element_text(const LayerDocument& document, std::size_t element);

// The byte length of the Unicode white-space character at the start of `text`, or 0.
std::size_t white_space_length(std::string_view text);

}  // namespace zenip::figma
