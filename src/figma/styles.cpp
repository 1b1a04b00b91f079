/*
 * Builds the text styles of a file in two steps: one request lists the published styles, then
 * batched node requests supply their values. Answers are read leniently, through helpers that
 * accept a null object and give nothing for a missing or wrongly typed member, so an incomplete
 * answer yields fewer values rather than an error. Failed requests do throw, from figma_get_json.
 * The variables read earlier in the pull turn bound variable ids into names.
 */
#include "figma/styles.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "figma/tokens.hpp"

namespace zenip::figma {
namespace {

// Passing null through lets callers chain lookups down nested objects and test once at the end.
const json::value* member(const json::object* object, std::string_view key) {
  return object ? object->if_contains(key) : nullptr;
}

std::optional<double> number_member(const json::object* object, std::string_view key) {
  const auto* found = member(object, key);
  if (found == nullptr) return std::nullopt;
  // The JSON parser stores `400` as an integer and `400.5` as a double, so the three number kinds
  // are all accepted. Unlike a fallback of 0, nullopt keeps a missing number apart from a real
  // zero.
  if (found->is_double()) return found->get_double();
  if (found->is_int64()) return double(found->get_int64());
  if (found->is_uint64()) return double(found->get_uint64());
  return std::nullopt;
}

std::optional<std::string> string_member(const json::object* object, std::string_view key) {
  const auto* found = member(object, key);
  if (found == nullptr || !found->is_string()) return std::nullopt;
  return std::string(found->get_string());
}

// Removes float noise: -0.3200000048 becomes -320 after scaling and rounding, then -0.32.
double three_decimals(double x) { return std::round(x * 1000) / 1000; }

std::optional<std::string> line_height_of(const json::object* style) {
  const auto unit = string_member(style, "lineHeightUnit");
  // The unit decides which member is read: "FONT_SIZE_%" with 150 gives "150%", "PIXELS" with 24
  // gives "24px". Another unit, or none, leaves the line height absent.
  if (unit == "FONT_SIZE_%") {
    if (auto percent = number_member(style, "lineHeightPercentFontSize")) return format_number_3(*percent) + "%";
  } else if (unit == "PIXELS") {
    if (auto pixels = number_member(style, "lineHeightPx")) return format_number_3(*pixels) + "px";
  }
  return std::nullopt;
}

std::map<std::string, std::string> bound_variables(const json::object& document, const FigmaFile& file) {
  std::map<std::string, std::string> out;
  const auto* bound = member(&document, "boundVariables");
  if (bound == nullptr || !bound->is_object()) return out;
  for (const auto& entry : bound->get_object()) {
    const json::object* reference = entry.value().if_object();
    // A property may be bound to one reference or to a list of them; from a list the first entry
    // is used.
    if (reference == nullptr && entry.value().is_array() && !entry.value().get_array().empty()) {
      reference = entry.value().get_array().front().if_object();
    }
    const auto id = string_member(reference, "id");
    if (!id) continue;
    // An id that is not among the file's variables has no name to show, so the binding is left
    // out.
    if (auto variable = file.variables.find(*id); variable != file.variables.end()) {
      out[std::string(entry.key())] = variable->second.name;
    }
  }
  return out;
}

// Node id to style name, for the text styles of the styles answer.
std::map<std::string, std::string> text_style_table(const json::value& answer) {
  std::map<std::string, std::string> table;
  const auto* meta = member(answer.if_object(), "meta");
  const auto* styles = member(meta ? meta->if_object() : nullptr, "styles");
  if (styles == nullptr || !styles->is_array()) return table;
  for (const auto& element : styles->get_array()) {
    const auto* style = element.if_object();
    if (string_member(style, "style_type") != "TEXT") continue;
    auto node = string_member(style, "node_id");
    auto name = string_member(style, "name");
    // Keyed by node id, so a node listed twice gives one style with the later name, and the
    // entries come out in node id order.
    if (node && name) table[*node] = *name;
  }
  return table;
}

}  // namespace

TextStyle text_style_of(std::string_view name, std::string_view node, const json::object& document,
                        const FigmaFile& file) {
  const auto* style_value = member(&document, "style");
  // Without a `style` object this stays null, and the fields read from it end up absent while the
  // name, node and variables are still filled.
  const json::object* style = style_value ? style_value->if_object() : nullptr;
  TextStyle out;
  out.name = std::string(name);
  out.node = std::string(node);
  out.family = string_member(style, "fontFamily");
  out.weight = number_member(style, "fontWeight");
  out.size = number_member(style, "fontSize");
  out.line_height = line_height_of(style);
  if (auto spacing = number_member(style, "letterSpacing")) out.letter_spacing = three_decimals(*spacing);
  out.paragraph_spacing = number_member(style, "paragraphSpacing");
  out.text_case = string_member(style, "textCase");
  out.variables = bound_variables(document, file);
  return out;
}

std::vector<TextStyle> read_figma_styles(FigmaClient& client, std::string_view key, const FigmaFile& file) {
  const std::string files = std::string(figma_api_base) + "/files/" + std::string(key);
  const auto table = text_style_table(figma_get_json(client, files + "/styles"));
  std::vector<std::pair<std::string, std::string>> entries(table.begin(), table.end());
  std::vector<TextStyle> styles;
  // With 200 styles the ranges are 0 to 80, 80 to 160 and 160 to 200, the end not included. With
  // no styles the loop does not run and no node request is made.
  for (std::size_t start = 0; start < entries.size(); start += nodes_per_request) {
    const std::size_t end = std::min(entries.size(), start + nodes_per_request);
    std::string ids;
    for (std::size_t i = start; i < end; ++i) ids += (i == start ? "" : ",") + entries[i].first;
    const json::value answer = figma_get_json(client, files + "/nodes?ids=" + ids);
    const auto* nodes = member(answer.if_object(), "nodes");
    for (std::size_t i = start; i < end; ++i) {
      const auto* node = member(nodes ? nodes->if_object() : nullptr, entries[i].first);
      const auto* document = member(node ? node->if_object() : nullptr, "document");
      // A node that the answer lacks, or gives without a document, is skipped, so the result can
      // be shorter than the styles list.
      if (document == nullptr || !document->is_object()) continue;
      styles.push_back(text_style_of(entries[i].second, entries[i].first, document->get_object(), file));
    }
  }
  // The sort must be stable to keep the node id order of the table among styles of equal name.
  std::stable_sort(styles.begin(), styles.end(), [](const TextStyle& a, const TextStyle& b) { return a.name < b.name; });
  return styles;
}

}  // namespace zenip::figma
