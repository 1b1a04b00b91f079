/*
 * Checks SVG text and turns the commentable elements of a picture into outline nodes. check_svg
 * and mark_svg_parts both start from read_xml and report a failed read through not_well_formed, so
 * they give the same error. For a readable picture, svg_title chooses the title and PartMarker
 * goes once through the flat node list, handing flags down from parent to child and choosing keys
 * and labels. LineTable turns the byte positions kept in the tree into line numbers.
 */
#include "format/svg/svg.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>

#include "core/text.hpp"
#include "format/chars.hpp"
#include "format/svg/xml_tree.hpp"

namespace zenip::format::svg {
namespace {

// Elements whose content is never drawn as a part.
constexpr std::array<std::string_view, 14> undrawn_elements{
    "defs", "mask", "desc", "style", "title", "script", "marker", "filter", "symbol", "pattern", "clipPath",
    "metadata", "linearGradient", "radialGradient"};

bool is_undrawn(std::string_view name) {
  return std::find(undrawn_elements.begin(), undrawn_elements.end(), name) != undrawn_elements.end();
}

// Line numbers start at 1, so a fault that carries 0 is raised to the first line.
model::Diagnostic not_well_formed(const XmlFault& fault) {
  return {model::Severity::error, fmt::format("this is not well formed SVG: {}", fault.description),
          std::max<std::uint32_t>(fault.line, 1)};
}

// The texts below `element` joined by blanks, white space collapsed, at most 60
// characters. Stops reading once it has more than it keeps.
std::string element_text(const XmlTree& tree, std::size_t element) {
  // Counted in decoded characters, not bytes, so the cut cannot split a character. The descendants
  // of an element follow it directly in the node list up to its subtree_end, so a plain loop
  // reaches them without recursion.
  constexpr std::size_t limit = 60;
  std::u32string kept;
  bool gap = false;
  for (std::size_t i = element + 1; i < tree.nodes[element].subtree_end && kept.size() < limit; ++i) {
    if (tree.nodes[i].kind != XmlNode::Kind::text) continue;
    // `<text>Up<tspan>load</tspan></text>` gives `Up load`. The blank is only noted here and
    // written before the next visible character, so a text does not start with one.
    gap = gap || !kept.empty();  // texts are joined with a blank
    for (char32_t c : decode_chars(tree.nodes[i].text)) {
      if (is_white_space(c)) {
        gap = !kept.empty();
        continue;
      }
      if (gap) kept.push_back(U' ');
      gap = false;
      kept.push_back(c);
      if (kept.size() >= limit) break;
    }
  }
  // With 59 characters kept, a pending blank and the next character bring the length to 61, one
  // more than allowed.
  if (kept.size() > limit) kept.resize(limit);
  return encode_chars(kept);
}

// Reads node 0 as the root, which read_xml guarantees to exist in a tree it returns.
std::optional<std::string> svg_title(const XmlTree& tree) {
  if (auto title = tree.first_child_element(0, "title")) {
    auto text = tree.first_child(*title);
    if (text && tree.nodes[*text].kind == XmlNode::Kind::text) {
      auto trimmed = text::trim(tree.nodes[*text].text);
      if (trimmed.empty()) return std::nullopt;
      return std::string(trimmed);
    }
  }
  // Reached when the root has no title child or its title does not begin with text.
  if (auto label = tree.nodes[0].attribute("aria-label")) {
    auto trimmed = text::trim(*label);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

// Line numbers of byte positions: one plus the line breaks before the position. A
// break is a line feed, a carriage return and line feed, or a carriage return alone,
// as XML reads them, so part lines agree with the lines of the reader's errors.
class LineTable {
 public:
  // A carriage return followed by a line feed is passed over, so the pair counts once, at the
  // feed. Positions are stored in ascending order, as the binary search in line_of needs.
  explicit LineTable(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) feeds_.push_back(i);
    }
  }
  std::uint32_t line_of(std::size_t position) const {
    auto before = std::lower_bound(feeds_.begin(), feeds_.end(), position) - feeds_.begin();
    return static_cast<std::uint32_t>(before + 1);
  }

 private:
  std::vector<std::size_t> feeds_;
};

// Keeps a reference to the tree, which must outlive it. parts() is meant for one call per object:
// keys_ remembers the keys already given, so a second call would return nothing.
class PartMarker {
 public:
  PartMarker(const XmlTree& tree, std::string_view text) : tree_(tree), lines_(text) {}

  std::vector<model::OutlineNode> parts() {
    const auto& nodes = tree_.nodes;
    // Per node: inside an undrawn element, and inside a marked or identified element
    // below the root; both are inherited from the parent.
    std::vector<bool> undrawn(nodes.size(), false), in_part(nodes.size(), false), marked(nodes.size(), false);
    // The root is not a part itself, but if it is an undrawn element, everything below it is
    // undrawn too.
    undrawn[0] = is_undrawn(nodes[0].name);
    std::vector<model::OutlineNode> found;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
      const auto& node = nodes[i];
      if (node.kind != XmlNode::Kind::element) continue;
      const std::size_t parent = node.parent;
      // The flags are set before the element can be skipped, since its children read them. A
      // parent stands before its children in the list, so its flags are ready in this single pass.
      marked[i] = node.attribute("data-zenip-part") || node.attribute("id");
      undrawn[i] = undrawn[parent] || is_undrawn(node.name);
      // Marks on the root do not count: in `<svg id="a"><text>Hi</text></svg>` the text is still a
      // part of its own.
      in_part[i] = parent != 0 && (in_part[parent] || marked[parent]);
      if (undrawn[i]) continue;
      auto key = part_key(i, in_part[i]);
      // Keys are unique in the result. The first element with a key wins, so two loose texts that
      // both read `Hi` give one part.
      if (!key || !keys_.insert(*key).second) continue;
      found.push_back({.key = *key, .label = part_label(i, *key), .stereotype = node.name, .group = std::nullopt,
                       .start_line = lines_.line_of(node.start_byte), .end_line = lines_.line_of(node.end_byte),
                       .members = {}});
    }
    return found;
  }

 private:
  // The explicit mark comes before the id, and both serve on any element. Only a text outside
  // every marked part falls back to its content, so `<text>Hello</text>` gets the key
  // `text:Hello`.
  std::optional<std::string> part_key(std::size_t i, bool inside_part) const {
    const auto& node = tree_.nodes[i];
    if (auto mark = node.attribute("data-zenip-part")) return std::string(*mark);
    if (auto id = node.attribute("id")) return std::string(*id);
    if (node.name != "text" || inside_part) return std::nullopt;
    auto text = element_text(tree_, i);
    if (text.empty()) return std::nullopt;
    return "text:" + text;
  }

  // Tries the element's title, its aria-label and its text in that order, and falls back to the
  // key, so a shape with nothing but an id is labelled with that id.
  std::string part_label(std::size_t i, const std::string& key) const {
    const auto& node = tree_.nodes[i];
    if (auto title = tree_.first_child_element(i, "title")) {
      auto text = tree_.first_child(*title);
      if (text && tree_.nodes[*text].kind == XmlNode::Kind::text) return tree_.nodes[*text].text;
    }
    if (auto label = node.attribute("aria-label")) return std::string(*label);
    auto text = element_text(tree_, i);
    return text.empty() ? key : text;
  }

  const XmlTree& tree_;
  LineTable lines_;
  std::set<std::string> keys_;
};

}  // namespace

CheckOutcome check_svg(std::string_view text) {
  auto tree = read_xml(text);
  if (tree) return CheckPassed{};
  return CheckDiagnostics{{not_well_formed(tree.error())}};
}

model::DiagramOutline mark_svg_parts(std::string_view text) {
  model::DiagramOutline outline;
  outline.kind = "svg";
  auto tree = read_xml(text);
  if (!tree) {
    outline.diagnostics.push_back(not_well_formed(tree.error()));
    return outline;
  }
  outline.title = svg_title(*tree);
  // `text` must be the same text the tree was read from, since the nodes hold byte positions in
  // it.
  outline.nodes = PartMarker(*tree, text).parts();
  return outline;
}

std::uint8_t SvgFormat::score(const std::filesystem::path& path, std::string_view) const {
  return path_extension(path) == "svg" ? 60 : 0;
}

}  // namespace zenip::format::svg
