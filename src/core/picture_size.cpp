#include "core/picture_size.hpp"

#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "core/fs.hpp"
#include "core/fs_ops.hpp"

namespace zenip {

namespace {

// Every header read lies within this much of a file's start: a JPEG's frame header
// comes after its metadata segments (EXIF with its thumbnail, colour profiles), each at
// most 64 KiB.
constexpr std::size_t head_bytes = 512 * 1024;

std::uint32_t byte_at(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::uint32_t big16(std::string_view bytes, std::size_t at) { return (byte_at(bytes, at) << 8U) | byte_at(bytes, at + 1); }

std::uint32_t big32(std::string_view bytes, std::size_t at) { return (big16(bytes, at) << 16U) | big16(bytes, at + 2); }

std::uint32_t little16(std::string_view bytes, std::size_t at) { return byte_at(bytes, at) | (byte_at(bytes, at + 1) << 8U); }

std::uint32_t little24(std::string_view bytes, std::size_t at) { return little16(bytes, at) | (byte_at(bytes, at + 2) << 16U); }

std::uint32_t little32(std::string_view bytes, std::size_t at) { return little24(bytes, at) | (byte_at(bytes, at + 3) << 24U); }

std::optional<PictureSize> sized(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return std::nullopt;
  return PictureSize{width, height};
}

std::optional<PictureSize> png_size(std::string_view bytes) {
  if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR") return std::nullopt;
  return sized(big32(bytes, 16), big32(bytes, 20));
}

std::optional<PictureSize> gif_size(std::string_view bytes) {
  if (bytes.size() < 10) return std::nullopt;
  return sized(little16(bytes, 6), little16(bytes, 8));
}

// What of a JPEG's EXIF changes the size it is laid out at: its orientation, and a
// density other than 72 per inch (the browser may lay it out corrected for it).
struct ExifFacts {
  bool turned = false;     // orientations 5 to 8: a quarter turn, width and height swapped
  bool readable = true;    // false where the metadata cannot be trusted for a size
};

ExifFacts exif_facts(std::string_view tiff) {
  ExifFacts facts;
  if (tiff.size() < 8) return facts;
  const bool little = tiff.substr(0, 2) == "II";
  if (!little && tiff.substr(0, 2) != "MM") return facts;
  const auto u16 = [&](std::size_t at) { return little ? little16(tiff, at) : big16(tiff, at); };
  const auto u32 = [&](std::size_t at) { return little ? little32(tiff, at) : big32(tiff, at); };
  if (u16(2) != 42) return facts;
  const std::size_t first = u32(4);
  if (first > tiff.size() || tiff.size() - first < 2) return facts;
  const std::size_t count = u16(first);
  bool unit_none = false;
  bool other_density = false;
  for (std::size_t entry = 0; entry < count; ++entry) {
    const std::size_t at = first + 2 + entry * 12;
    if (at > tiff.size() || tiff.size() - at < 12) break;
    const std::uint32_t tag = u16(at);
    if (tag == 0x0112) {
      const std::uint32_t orientation = u16(at + 8);
      facts.turned = orientation >= 5 && orientation <= 8;
    } else if (tag == 0x0128) {
      unit_none = u16(at + 8) == 1;
    } else if (tag == 0x011A || tag == 0x011B) {
      // A rational: numerator and denominator at the offset given.
      const std::size_t value = u32(at + 8);
      if (value > tiff.size() || tiff.size() - value < 8) {
        other_density = true;
        continue;
      }
      const std::uint32_t numerator = u32(value);
      const std::uint32_t denominator = u32(value + 4);
      if (denominator == 0 || numerator != 72 * denominator) other_density = true;
    }
  }
  // A density with no unit is no density; with one (inches unless it says centimetres),
  // anything but 72 per inch may size the picture.
  if (other_density && !unit_none) facts.readable = false;
  return facts;
}

bool is_frame_header(std::uint32_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureSize> jpeg_size(std::string_view bytes) {
  ExifFacts facts;
  std::size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (byte_at(bytes, at) != 0xFF) return std::nullopt;
    std::uint32_t marker = byte_at(bytes, at + 1);
    if (marker == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    // The image's data or its end before any frame header: none.
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    const std::size_t length = big16(bytes, at + 2);
    if (length < 2) return std::nullopt;
    const std::size_t body = at + 4;
    const std::size_t end = at + 2 + length;
    if (end > bytes.size()) return std::nullopt;
    const std::string_view segment = bytes.substr(body, end - body);
    if (marker == 0xE1 && segment.starts_with(std::string_view("Exif\0\0", 6))) facts = exif_facts(segment.substr(6));
    if (is_frame_header(marker)) {
      if (segment.size() < 5 || !facts.readable) return std::nullopt;
      const std::uint32_t height = big16(segment, 1);
      const std::uint32_t width = big16(segment, 3);
      return facts.turned ? sized(height, width) : sized(width, height);
    }
    at = end;
  }
  return std::nullopt;
}

std::optional<PictureSize> webp_size(std::string_view bytes) {
  if (bytes.size() < 25) return std::nullopt;
  const std::string_view chunk = bytes.substr(12, 4);
  if (chunk != "VP8L" && bytes.size() < 30) return std::nullopt;
  if (chunk == "VP8X") {
    // Metadata of its own (EXIF: an orientation, a density): not trusted for a size.
    if ((byte_at(bytes, 20) & 0x08U) != 0) return std::nullopt;
    return sized(little24(bytes, 24) + 1, little24(bytes, 27) + 1);
  }
  if (chunk == "VP8L") {
    if (byte_at(bytes, 20) != 0x2F) return std::nullopt;
    const std::uint32_t bits = little32(bytes, 21);
    return sized((bits & 0x3FFFU) + 1, ((bits >> 14U) & 0x3FFFU) + 1);
  }
  if (chunk == "VP8 ") {
    if (bytes.substr(23, 3) != "\x9d\x01\x2a") return std::nullopt;
    return sized(little16(bytes, 26) & 0x3FFFU, little16(bytes, 28) & 0x3FFFU);
  }
  return std::nullopt;
}

struct KeptSize {
  std::uintmax_t length = 0;
  std::filesystem::file_time_type modified;
  std::optional<PictureSize> size;
};

std::mutex kept_mutex;
std::map<std::filesystem::path, KeptSize>& kept_sizes() {
  static std::map<std::filesystem::path, KeptSize> kept;
  return kept;
}

}  // namespace

std::optional<PictureHead> read_picture_head(std::string_view bytes) {
  const auto head = [](PictureFormat format, std::optional<PictureSize> size) -> std::optional<PictureHead> {
    if (!size) return std::nullopt;
    return PictureHead{format, *size};
  };
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return head(PictureFormat::png, png_size(bytes));
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return head(PictureFormat::gif, gif_size(bytes));
  if (bytes.starts_with("\xFF\xD8")) return head(PictureFormat::jpeg, jpeg_size(bytes));
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return head(PictureFormat::webp, webp_size(bytes));
  return std::nullopt;
}

std::optional<PictureSize> picture_file_size(const std::filesystem::path& path) {
  std::error_code error;
  const auto length = fs::file_size(path, error);
  if (error) return std::nullopt;
  const auto modified = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  {
    std::lock_guard lock(kept_mutex);
    const auto found = kept_sizes().find(path);
    if (found != kept_sizes().end() && found->second.length == length && found->second.modified == modified) return found->second.size;
  }
  // A FIFO or a device named as a picture is no picture, and must not hold the reader.
  const auto bytes = fs::read_regular_file_prefix(path, head_bytes);
  if (!bytes) return std::nullopt;
  const auto head = read_picture_head(*bytes);
  std::optional<PictureSize> size;
  if (head) size = head->size;
  std::lock_guard lock(kept_mutex);
  kept_sizes()[path] = KeptSize{length, modified, size};
  return size;
}

}  // namespace zenip
