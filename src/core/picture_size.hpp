#pragma once
// The size a browser lays a picture file out at when nothing else sizes it, read from
// the file's first bytes: PNG, GIF, JPEG (turned as its EXIF orientation says) and WebP.
// None where the bytes are none of these, are cut short, or the browser might lay the
// picture out at another size than its pixels' (a JPEG or WebP whose metadata gives a
// density other than 72 per inch, a WebP carrying EXIF): a size that might be wrong is
// never given.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace zenip {

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PictureSize&) const = default;
};

enum class PictureFormat { png, gif, jpeg, webp };

struct PictureHead {
  PictureFormat format;
  PictureSize size;
};

// From the file's first bytes (a few hundred KiB hold every header it reads).
std::optional<PictureHead> read_picture_head(std::string_view bytes);

// The size of the picture file at `path`, its head read once per version of the file
// (kept by length and modification time for the process' life); none as above, and
// for a file that does not read.
std::optional<PictureSize> picture_file_size(const std::filesystem::path& path);

}  // namespace zenip
