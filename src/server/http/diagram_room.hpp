#pragma once
// The room a diagram's block will take once the pages have drawn it, reckoned from what
// the server read of its source, so that the page the server draws keeps that room
// before the drawing comes, in a browser that has never drawn the diagram.
#include <optional>

#include "model/pages/page.hpp"

namespace zenip::server::http {

// The drawing's natural size in CSS pixels, the height of the frame about it (its zoom
// buttons' row, its padding, its legend's row), the narrowest the pages shrink it to
// with the column and the width it scrolls at in a column narrower than that (a Mermaid
// drawing to three fifths of its width, scrolling at three quarters, diagrams.ts; an SVG
// picture shrinks as an image does, without end, svg_picture.ts: both 0).
struct DiagramRoom {
  int width = 0;
  int height = 0;
  int frame = 0;
  int least_width = 0;
  int scroll_width = 0;
};

// The width the drawing takes in a column `column` wide (what the pages' CSS gives it).
double drawn_width(const DiagramRoom& room, double column);

// Its room, or none for a diagram whose size the outline does not tell.
std::optional<DiagramRoom> diagram_room(const model::DiagramEntry& diagram);

}  // namespace zenip::server::http
