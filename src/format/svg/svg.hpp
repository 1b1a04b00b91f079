#pragma once
// The SVG handler of the diagram formats, and the part marks of SVG pictures.
//
// The human comments on the parts of a picture. A part is an element the picture
// marks as commentable: "data-zenip-part" names it (plugins are told that every
// element carrying it can be commented on), an "id" serves when that mark is
// missing, and a text element in no marked or identified group is a part of its own.
// Parts become the nodes of the picture's outline, in document order.
//
// Pictures are read as XML that refuses document type declarations, so no entity is
// expanded and nothing outside the text is read or fetched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.hpp"

namespace zenip::format::svg {

// Passed for a well-formed XML document (any root element); else one error naming
// the reader's complaint and its line.
CheckOutcome check_svg(std::string_view text);

// The outline of a picture: kind "svg", the accessible name as title, the parts as
// nodes. A picture that is not well formed gives no parts and check_svg's error.
model::DiagramOutline mark_svg_parts(std::string_view text);

// One outermost <svg> element cut from a plugin's HTML, and the caption of the figure
// it stands in.
struct SvgFigure {
  std::string svg;
  std::optional<std::string> caption;
  bool operator==(const SvgFigure&) const = default;
};

// The outermost <svg>...</svg> elements of `html` in order (an element never closed
// is left out), each with the caption that follows it before the next one.
std::vector<SvgFigure> split_svg_figures(std::string_view html);

// The plain text of the first <figcaption> in `html`, unless a </figure> comes before
// it; none when empty or missing.
std::optional<std::string> figure_caption(std::string_view html);

class SvgFormat final : public DiagramFormat {
 public:
  std::string_view id() const override { return "svg"; }
  std::string_view title() const override { return "SVG"; }
  std::span<const std::string_view> extensions() const override {
    static constexpr std::string_view known[] = {"svg"};
    return known;
  }
  // 60 for a .svg path, else 0; the text is not read.
  std::uint8_t score(const std::filesystem::path& path, std::string_view text) const override;
  model::DiagramOutline prepare(std::string_view text) const override { return mark_svg_parts(text); }
  CheckOutcome check(std::string_view text) const override { return check_svg(text); }
  Checker checker() const override { return {"svg"}; }
  RenderSpec render_spec() const override { return {"svg", {}}; }
  std::optional<std::string> scaffold(std::optional<std::string_view>, std::string_view) const override {
    return std::nullopt;
  }
  std::vector<std::string_view> kinds() const override { return {}; }
};

}  // namespace zenip::format::svg
