/*
 * Cuts a path down to its extension, lowers its case and searches a sorted constant table for it
 * by halves. Every way of failing ends in the same fallback type, so callers get no separate
 * error. The views returned point at constants and stay valid for the whole run.
 */
#include "core/content_type.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "core/text.hpp"

namespace zenip::content_type {

namespace {

// Sorted by extension for the search; one type each (the first a wider table lists).
constexpr std::array<std::pair<std::string_view, std::string_view>, 52> content_types{{
    {"aac", "audio/aac"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"flac", "audio/flac"},
    {"gif", "image/gif"},
    {"gz", "application/gzip"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"m4a", "audio/m4a"},
    {"m4v", "video/mp4"},
    {"map", "application/json"},
    {"md", "text/markdown"},
    {"mid", "audio/midi"},
    {"mjs", "text/javascript"},
    {"mkv", "video/x-matroska"},
    {"mmd", "text/plain"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"ogv", "video/ogg"},
    {"otf", "application/font-sfnt"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"tar", "application/x-tar"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"toml", "application/toml"},
    {"ts", "video/mp2t"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"weba", "audio/webm"},
    {"webm", "video/webm"},
    {"webp", "image/webp"},
    {"woff", "application/font-woff"},
    {"woff2", "font/woff2"},
    {"xml", "text/xml"},
    {"zip", "application/zip"},
}};

}  // namespace

std::string_view guess_content_type(std::string_view path) {
  auto slash = path.find_last_of('/');
  // Cutting the folders off first keeps their dots out of the search: "a.b/readme" has no
  // extension.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  // A dot at 0 is a hidden file such as ".png", not an extension. Only the last component must be
  // valid UTF-8; the folders are not checked.
  if (dot == std::string_view::npos || dot == 0 || !text::is_valid_utf8(name)) return octet_stream_type;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = text::ascii_lower(c);
  // The search compares bytes, so it relies on lower-case keys in ascending order; a row added out
  // of place could make lookups miss.
  auto it = std::lower_bound(content_types.begin(), content_types.end(), extension,
                             [](const auto& row, const std::string& key) { return row.first < key; });
  // lower_bound gives the first row not below the key, which need not match: "jpe" lands on
  // "jpeg". The empty extension of "notes." lands on "aac" and is refused here too.
  if (it == content_types.end() || it->first != extension) return octet_stream_type;
  return it->second;
}

}  // namespace zenip::content_type
