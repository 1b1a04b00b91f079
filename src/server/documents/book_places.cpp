/*
 * Resolves both the book's root and the wanted path before comparing them, so that a root which is
 * itself reached through a link still contains its own pages, and hands back the resolved path for
 * the caller to use.
 */
#include "server/documents/book_places.hpp"

#include <fmt/format.h>

#include <system_error>

#include "book/book_walk.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"

namespace zenip::server {

std::filesystem::path real_place_in_book(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code failed;
  const auto real_root = fs::weakly_canonical(root, failed);
  if (failed) throw Error(fmt::format("{} lies outside the book", path.string()));
  const auto real_path = fs::weakly_canonical(path, failed);
  if (failed || !book::path_within(real_path, real_root))
    throw Error(fmt::format("{} lies outside the book", path.string()));
  return real_path;
}

}  // namespace zenip::server
