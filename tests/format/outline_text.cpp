/*
 * Turns the nodes, edges and diagnostics of an outline into strings that tests compare whole, and
 * checks rules that hold for any input. The text functions keep the outline's own order and leave
 * out absent parts, so a changed order or an unexpected extra shows up as a difference. The
 * soundness check gathers the node keys first, because the edge ends are looked up among them.
 */
#include "outline_text.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

namespace zenip::format::test {

std::string nodes_text(const model::DiagramOutline& outline) {
  std::string out;
  for (const auto& node : outline.nodes) {
    if (!out.empty()) out += ", ";
    out += node.key;
    // An empty label still differs from its key, so key `a` prints as `a=`.
    if (node.label != node.key) out += "=" + node.label;
    if (node.stereotype) out += "<" + *node.stereotype + ">";
    if (node.group) out += "{" + *node.group + "}";
    out += fmt::format("@{}", node.start_line);
    if (node.end_line != node.start_line) out += fmt::format("-{}", node.end_line);
    if (!node.members.empty()) out += fmt::format(" [{}]", fmt::join(node.members, "; "));
  }
  return out;
}

std::string edges_text(const model::DiagramOutline& outline) {
  std::string out;
  for (const auto& edge : outline.edges) {
    if (!out.empty()) out += ", ";
    out += edge.from + " " + edge.relation;
    if (edge.arrow == model::Arrow::backward) out += " back";
    if (edge.arrow == model::Arrow::both) out += " both";
    out += " " + edge.to;
    if (edge.label) out += " |" + *edge.label + "|";
    // Index 0 stands for an edge without an index.
    if (edge.index != 0) out += fmt::format(" #{}", edge.index);
    out += fmt::format(" @{}", edge.line);
  }
  return out;
}

std::string diagnostics_text(const model::DiagramOutline& outline) {
  std::string out;
  for (const auto& d : outline.diagnostics) {
    if (!out.empty()) out += "; ";
    out += d.severity == model::Severity::error ? "E " : "W ";
    out += d.message;
    if (d.line) out += fmt::format("@{}", *d.line);
  }
  return out;
}

void expect_sound(const model::DiagramOutline& outline, std::uint32_t line_count, bool edges_need_nodes) {
  std::set<std::string> keys;
  for (const auto& node : outline.nodes) {
    // insert reports false in `second` when the key is already in the set.
    EXPECT_TRUE(keys.insert(node.key).second) << "repeated key " << node.key;
    EXPECT_GE(node.start_line, 1u);
    EXPECT_LE(node.start_line, node.end_line);
    EXPECT_LE(node.end_line, line_count);
  }
  for (const auto& edge : outline.edges) {
    if (edges_need_nodes) {
      EXPECT_TRUE(keys.contains(edge.from)) << edge.from;
      EXPECT_TRUE(keys.contains(edge.to)) << edge.to;
    }
    EXPECT_GE(edge.line, 1u);
    EXPECT_LE(edge.line, line_count);
    if (edge.label) {
      EXPECT_FALSE(edge.label->empty());
    }
  }
  for (const auto& d : outline.diagnostics) {
    if (d.line) {
      EXPECT_GE(*d.line, 1u);
      EXPECT_LE(*d.line, std::max<std::uint32_t>(line_count, 1));
    }
  }
  for (const auto& entry : outline.legend) EXPECT_FALSE(entry.label.empty());
}

}  // namespace zenip::format::test
