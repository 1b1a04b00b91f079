#pragma once
// The room a diagram's block will take once the pages have drawn it, reckoned from what
// the server read of its source, so that the page the server draws keeps that room
// before the drawing comes, in a browser that has never drawn the diagram.
#include <optional>

#include "model/pages/page.hpp"

namespace zenip::server::http {

// The drawing's natural size in CSS pixels, the narrowest the pages shrink it to with the
// column (a Mermaid drawing to three quarters of its width, diagrams.ts; an SVG picture
// as an image shrinks, svg_picture.ts) and the height of the frame about it (its zoom
// buttons' row, its padding, its legend's row).
struct DiagramRoom {
  int width = 0;
  int height = 0;
  int frame = 0;
  int least_width = 0;
};

// Its room, or none for a diagram whose size the outline does not tell.
std::optional<DiagramRoom> diagram_room(const model::DiagramEntry& diagram);

}  // namespace zenip::server::http
