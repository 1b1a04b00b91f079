/*
 * Collects the colours that `classDef` lines give to classes, then turns the legend comments into
 * entries with a swatch and a label. The two passes over the same lines are needed because a
 * legend line may name a class that is defined further down. A legend line yields either an entry
 * or the text of a warning, and read_legend adds the line number to both.
 */
#include "format/mermaid/legend.hpp"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>

#include "core/text.hpp"
#include "format/chars.hpp"
#include "format/outline.hpp"

namespace zenip::format::mermaid {
namespace {

// An empty field means that no `classDef` line gave that colour; a swatch made from the class then
// lacks it too.
struct ClassStyle {
  std::optional<std::string> fill;
  std::optional<std::string> stroke;
};
using ClassStyles = std::map<std::string, ClassStyle, std::less<>>;

constexpr std::string_view legend_grammar =
    "a legend line reads `%% legend class <name>: <label>`, `%% legend node <fill> [<stroke>]: <label>` or "
    "`%% legend line <colour> [solid|dashed|dotted]: <label>`";

// The text split at runs of white space.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string collapsed = collapse_white_space(text);
  std::string_view rest = collapsed;
  // A blank left at the end, as in `class core :` cut at its colon, adds no empty word, because
  // the loop stops once nothing remains.
  while (!rest.empty()) {
    auto blank = rest.find(' ');
    words.emplace_back(rest.substr(0, blank));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return words;
}

// Empty parts are kept: `a,,b` gives three, and an empty text gives one. The parts are views, so
// the text must outlive them.
std::vector<std::string_view> split_at(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Reads one `classDef` line into the styles; other lines change nothing.
void read_class_def(std::string_view line, ClassStyles& styles) {
  line = text::trim(strip_trailing(text::trim(cut_comment(line)), ';'));
  // The keyword has eight characters and white space must follow it, so `classDefault` is not
  // taken for a definition. The size test comes before the look at that next character.
  if (!line.starts_with("classDef") || line.size() <= 8 || !is_white_space(first_char(line.substr(8)))) return;
  auto rest = text::trim(line.substr(8));
  auto chars = decode_chars(rest);
  std::size_t gap = 0;
  while (gap < chars.size() && !is_white_space(chars[gap])) ++gap;
  auto names = encode_chars(std::u32string_view(chars).substr(0, gap));
  // With names only, `gap` is already the size, and gap + 1 would make substr throw.
  auto properties = encode_chars(std::u32string_view(chars).substr(gap == chars.size() ? gap : gap + 1));
  for (auto raw_name : split_at(names, ',')) {
    auto name = text::trim(raw_name);
    if (name.empty()) continue;
    // The class becomes known here even when it has no colours, so a legend may name it. Several
    // definitions of one class add up, the later value winning for the same key. `classDef
    // core,edge fill:#fff` gives both classes that fill.
    auto& style = styles[std::string(name)];
    for (auto item : split_at(properties, ',')) {
      auto colon = item.find(':');
      if (colon == std::string_view::npos) continue;
      auto key = text::trim(item.substr(0, colon));
      auto value = std::string(text::trim(item.substr(colon + 1)));
      if (key == "fill") style.fill = value;
      if (key == "stroke") style.stroke = value;
    }
  }
}

std::optional<model::LineStyle> line_pattern(std::string_view word) {
  if (word == "solid") return model::LineStyle::solid;
  if (word == "dashed") return model::LineStyle::dashed;
  if (word == "dotted") return model::LineStyle::dotted;
  return std::nullopt;
}

// The rest of a legend line after "legend", or none for an ordinary line.
std::optional<std::string_view> legend_rest(std::string_view line) {
  line = trim_start(line);
  if (!line.starts_with("%%")) return std::nullopt;
  auto after = trim_start(line.substr(2));
  if (!after.starts_with("legend")) return std::nullopt;
  auto rest = after.substr(6);
  // Keeps a comment starting with `legends` an ordinary one. A bare `%% legend` passes with an
  // empty rest and earns the grammar warning.
  if (!rest.empty() && !is_white_space(first_char(rest))) return std::nullopt;
  return text::trim(rest);
}

// The entry of one legend line, or the warning it earns.
std::variant<model::LegendEntry, std::string> read_legend_line(std::string_view rest, const ClassStyles& styles) {
  // Split at the first colon, so the label may hold more of them: `node #fde8d7: a: b` is labelled
  // `a: b`.
  auto colon = rest.find(':');
  if (colon == std::string_view::npos) return std::string(legend_grammar);
  auto label = std::string(text::trim(rest.substr(colon + 1)));
  if (label.empty()) return std::string(legend_grammar);
  auto words = words_of(rest.substr(0, colon));
  // Swatch and line are placeholders: the branches below set the swatch or return a warning, and
  // read_legend fills in the line. Colour words are taken as written, without a check.
  model::LegendEntry entry{.label = std::move(label), .swatch = model::NodeSwatch{}, .line = 0};
  if (words.size() == 2 && words[0] == "node") {
    entry.swatch = model::NodeSwatch{words[1], std::nullopt};
  } else if (words.size() == 3 && words[0] == "node") {
    entry.swatch = model::NodeSwatch{words[1], words[2]};
  } else if (words.size() == 2 && words[0] == "line") {
    entry.swatch = model::LineSwatch{words[1], model::LineStyle::solid};
  } else if (words.size() == 3 && words[0] == "line") {
    auto pattern = line_pattern(words[2]);
    if (!pattern) return fmt::format("`{}` is not a line pattern, the legend knows solid, dashed and dotted", words[2]);
    entry.swatch = model::LineSwatch{words[1], *pattern};
  } else if (words.size() == 2 && words[0] == "class") {
    auto style = styles.find(words[1]);
    if (style == styles.end()) return fmt::format("the legend names class `{}`, which no `classDef` defines", words[1]);
    entry.swatch = model::NodeSwatch{style->second.fill, style->second.stroke};
  } else {
    return std::string(legend_grammar);
  }
  return entry;
}

}  // namespace

std::vector<model::LegendEntry> read_legend(std::string_view text, std::vector<model::Diagnostic>& diagnostics) {
  const auto lines = split_lines(text);
  ClassStyles styles;
  for (const auto& line : lines) read_class_def(line.text, styles);
  std::vector<model::LegendEntry> legend;
  for (const auto& line : lines) {
    auto rest = legend_rest(line.text);
    if (!rest) continue;
    auto read = read_legend_line(*rest, styles);
    if (auto* entry = std::get_if<model::LegendEntry>(&read)) {
      entry->line = line.number;
      legend.push_back(std::move(*entry));
    } else {
      diagnostics.push_back({model::Severity::warning, std::get<std::string>(std::move(read)), line.number});
    }
  }
  return legend;
}

}  // namespace zenip::format::mermaid
