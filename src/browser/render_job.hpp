#pragma once
// The drawing job of `zenip render`: a headless browser loads the server's drawing
// page, draws the diagram there with the pages' Mermaid and theme, and the picture is
// written: the page's SVG, or a PNG screenshot of it at the scale asked for. Blocking;
// bounded by a time limit.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zenip::browser {

struct RenderJob {
  std::string source;              // the diagram's text
  std::string engine = "mermaid";  // how the page draws it: "mermaid", or "svg" for a picture drawn as it is
  std::string page_url;            // <server>/render.html
  std::filesystem::path browser;   // the browser program
  std::filesystem::path output;    // the picture file to write
  bool png = true;
  double scale = 1;
  std::string theme = "dark";      // "light" or "dark"
  std::chrono::milliseconds time_limit{60000};
};

struct Drawing {
  double width = 0;  // the diagram in CSS pixels
  double height = 0;
  std::uint32_t image_width = 0;  // the picture in its own pixels
  std::uint32_t image_height = 0;
  bool sized = true;  // false: an SVG picture that states no size of its own
};

// Draws and writes the picture. Fails with the browser's start failure, "loading
// <url>: …", "the browser could not draw the diagram: …", or "writing <output>: …".
Drawing run_render_job(const RenderJob& job);

// The width and height a PNG states in its header; nothing for bytes that are no PNG.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(std::string_view bytes);

}  // namespace zenip::browser
