// Cutting a plugin's HTML into its SVG pictures and their figure captions.
#include <cstddef>

#include "format/chars.hpp"
#include "format/svg/svg.hpp"

namespace zenip::format::svg {
namespace {

// The name must be followed by white space, `/` or `>`, so a longer name such as `<svgfoo>` does
// not count, nor does `<svg` as the last four bytes.
bool opens_svg(std::string_view html, std::size_t at) {
  if (html.substr(at, 4) != "<svg" || at + 4 >= html.size()) return false;
  char next = html[at + 4];
  return next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\f' || next == '/' || next == '>';
}

// Drops tags (a `<` through the next `>`) and stray `>`.
std::string without_markup(std::string_view html) {
  std::string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      auto close = html.find('>', i);
      // A tag that never closes drops the rest of the text.
      if (close == std::string_view::npos) break;
      i = close;
    } else if (html[i] != '>') {
      out += html[i];
    }
  }
  return out;
}

// The search goes on after the inserted text, so a replacement is not itself replaced. `from` must
// not be empty, or the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::vector<SvgFigure> split_svg_figures(std::string_view html) {
  struct Span {
    std::size_t start, end;
  };
  std::vector<Span> spans;
  // `depth` counts the open <svg> elements; a span starts when it leaves 0 and is stored when it
  // returns there, so nested pictures stay inside their outermost one.
  std::size_t depth = 0, start = 0;
  for (auto at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (opens_svg(html, at)) {
      if (depth == 0) start = at;
      ++depth;
    } else if (depth > 0 && html.substr(at, 6) == "</svg>") {
      if (depth == 1) spans.push_back({start, at + 6});
      --depth;
    }
  }
  std::vector<SvgFigure> figures;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // The caption search stops at the next picture. With two pictures before one caption, only the
    // second gets it.
    auto after_end = i + 1 < spans.size() ? spans[i + 1].start : html.size();
    figures.push_back({std::string(html.substr(spans[i].start, spans[i].end - spans[i].start)),
                       figure_caption(html.substr(spans[i].end, after_end - spans[i].end))});
  }
  return figures;
}

std::optional<std::string> figure_caption(std::string_view html) {
  auto open = html.find("<figcaption");
  if (open == std::string_view::npos) return std::nullopt;
  auto figure_end = html.find("</figure>");
  // A figure that ends first means the caption belongs to a later one.
  if (figure_end != std::string_view::npos && figure_end < open) return std::nullopt;
  auto content_start = html.find('>', open);
  if (content_start == std::string_view::npos) return std::nullopt;
  ++content_start;
  auto content_end = html.find("</figcaption>", content_start);
  if (content_end == std::string_view::npos) return std::nullopt;
  // Tags are dropped before entities are decoded, so an escaped `&lt;b&gt;` survives as the text
  // `<b>`.
  auto text = without_markup(html.substr(content_start, content_end - content_start));
  replace_all(text, "&lt;", "<");
  replace_all(text, "&gt;", ">");
  replace_all(text, "&quot;", "\"");
  replace_all(text, "&#39;", "'");
  // Must come last: `&amp;lt;` then ends as `&lt;`, while decoding `&amp;` first would turn it
  // into `<`.
  replace_all(text, "&amp;", "&");
  auto caption = collapse_white_space(text);
  if (caption.empty()) return std::nullopt;
  return caption;
}

}  // namespace zenip::format::svg
