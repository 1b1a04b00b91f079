#pragma once
// What `zenip render` prints about the picture it drew.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/record.hpp"

namespace zenip::model {

// The picture's size in its own pixels: the diagram's size times the scale for a PNG.
struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PictureSize&) const = default;
};
const record::Struct& describe(record::Tag<PictureSize>);

struct RenderedDiagram {
  std::filesystem::path path;       // the diagram file
  std::optional<std::string> kind;  // the diagram's kind, `flowchart`
  std::filesystem::path output;     // the picture written
  std::string format;               // "png" or "svg"
  std::string theme;                // "light" or "dark"
  std::uint32_t width = 0;          // the diagram's size in whole CSS pixels, rounded up
  std::uint32_t height = 0;
  std::optional<PictureSize> image;  // absent for an SVG picture that states no size of its own
  double scale = 1;
  std::filesystem::path browser;
  bool operator==(const RenderedDiagram&) const = default;
};
const record::Struct& describe(record::Tag<RenderedDiagram>);

}  // namespace zenip::model

// Their codecs are made in model/documents/rendered.cpp alone.
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::PictureSize);
ZENIP_CODEC_MADE_ELSEWHERE(zenip::model::RenderedDiagram);
