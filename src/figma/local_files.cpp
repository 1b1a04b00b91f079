/*
 * Reads files named by a block while keeping them inside the book's folder, and maps file names to
 * MIME types. The two functions are independent and hold no state.
 */
#include "figma/local_files.hpp"

#include <system_error>

#include "book/book_walk.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"

namespace zenip::figma {
namespace {

namespace stdfs = std::filesystem;

}  // namespace

std::optional<std::string> read_book_file(const stdfs::path& root, const stdfs::path& base, std::string_view relative,
                                          std::size_t limit) {
  if (root.empty()) return std::nullopt;
  std::error_code error;
  // The root is resolved as well, because the containment test compares two real paths; a root
  // reached through a link would otherwise never match.
  const stdfs::path root_real = fs::canonical(root, error);
  if (error) return std::nullopt;
  const stdfs::path joined = base / stdfs::path(std::string(relative));
  const stdfs::path real = fs::canonical(joined, error);
  // Tested after resolving, so "..", links and absolute paths are judged by where they really
  // lead.
  if (error || !book::path_within(real, root_real)) return std::nullopt;
  // One byte beyond the limit is enough to tell a file that is too large from one of exactly
  // `limit` bytes, without reading all of it.
  auto bytes = fs::read_regular_file_prefix(real, limit + 1);
  if (!bytes || bytes->size() > limit) return std::nullopt;
  return bytes;
}

std::string_view picture_type(std::string_view file_name) {
  static constexpr std::string_view octet_stream = "application/octet-stream";
  const auto slash = file_name.find_last_of('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  const auto dot = file_name.rfind('.');
  // The folder part is already gone, so a dot in "v1.2/logo" does not count. A name such as ".png"
  // starts with its only dot and has no extension.
  if (dot == std::string_view::npos || dot == 0) return octet_stream;
  const std::string_view extension = file_name.substr(dot + 1);
  struct Row {
    std::string_view extension, type;
  };
  static constexpr Row rows[] = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},     {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
      {"svg", "image/svg+xml"}, {"webp", "image/webp"}, {"avif", "image/avif"}, {"ico", "image/x-icon"},
      {"bmp", "image/bmp"},   {"woff2", "font/woff2"}, {"woff", "font/woff"},   {"ttf", "font/ttf"},
  };
  for (const auto& row : rows) {
    if (text::equals_ascii_caseless(row.extension, extension)) return row.type;
  }
  return octet_stream;
}

}  // namespace zenip::figma
