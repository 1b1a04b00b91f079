#pragma once
// A small read-only tree of an XML document with the byte range of each element, as
// the SVG format needs it. The reader refuses what could make reading a picture
// reach beyond its own text: a document type declaration (and so any entity
// declaration) is an error, external entities are never loaded, nothing is fetched.
// Names are local names (namespace prefixes resolved and dropped).
//
// Nodes are kept flat in document order, so walking a large or deeply nested picture
// needs no recursion.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zenip::format::svg {

struct XmlNode {
  enum class Kind { element, text, other };  // other: a comment or processing instruction
  Kind kind = Kind::element;
  std::string name;  // an element's local name
  std::vector<std::pair<std::string, std::string>> attributes;  // local names, in order
  std::string text;  // a text node's text (adjacent character data and CDATA joined)
  std::size_t parent = 0;  // the root element's parent is itself
  std::size_t subtree_end = 0;  // one past the last node below this one
  std::size_t start_byte = 0, end_byte = 0;  // an element's range in the input

  // The value of the first attribute with this local name, or none.
  std::optional<std::string_view> attribute(std::string_view local_name) const;
};

struct XmlTree {
  std::vector<XmlNode> nodes;  // nodes[0] is the root element

  // The first child of `node`, or none.
  std::optional<std::size_t> first_child(std::size_t node) const;
  // The first child element named `name`, or none.
  std::optional<std::size_t> first_child_element(std::size_t node, std::string_view name) const;
};

// Why a text is not a well-formed document, and the line (from 1) where it went wrong.
struct XmlFault {
  std::string description;
  std::uint32_t line = 1;
};

std::expected<XmlTree, XmlFault> read_xml(std::string_view text);

}  // namespace zenip::format::svg
