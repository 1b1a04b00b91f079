/*
 * Names archive folders, maps archived files back to their places and clears emptied folders. Only
 * the pruning changes the disk; the other functions compute paths, and archive_file_name reserves
 * nothing, so its answer holds only until someone takes the name.
 */
#include "book/archive_folders.hpp"

#include <fmt/format.h>

#include "book/book_walk.hpp"
#include "core/fs_ops.hpp"

namespace zenip::book {

std::string archive_stamp(std::time_t moment) {
  std::tm local{};
  ::localtime_r(&moment, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d-%H%M%S", &local);
  return text;
}

std::filesystem::path archive_file_name(const std::filesystem::path& root, std::string_view stamp) {
  const auto archive = root / archive_folder_name;
  auto candidate = archive / std::string(stamp);
  for (int n = 2;; ++n) {
    std::error_code error;
    // Does not follow links, so a dangling symlink still counts as a taken name.
    const auto status = fs::symlink_status(candidate, error);
    if (error || !fs::exists(status)) return candidate;
    candidate = archive / fmt::format("{}-{}", stamp, n);
  }
}

std::filesystem::path restore_place_of_archived_file(const std::filesystem::path& root,
                                                     const std::filesystem::path& file) {
  const auto archive = (root / archive_folder_name).lexically_normal();
  const auto normal = file.lexically_normal();
  if (!path_within(normal, archive) || normal == archive) return file;
  auto relative = normal.lexically_relative(archive);
  auto part = relative.begin();
  // archive/2025-05-01-101500/notes/a.md goes back to notes/a.md; archive/notes/a.md, having no
  // stamp, does too.
  if (part != relative.end() && is_archive_stamp(part->string())) {
    std::filesystem::path rest;
    for (++part; part != relative.end(); ++part) rest /= *part;
    return root / rest;
  }
  return root / relative;
}

void prune_archive_folders(const std::filesystem::path& path, const std::filesystem::path& root) {
  const auto archive = (root / archive_folder_name).lexically_normal();
  for (auto folder = path.lexically_normal().parent_path(); path_within(folder, archive);
       folder = folder.parent_path()) {
    std::error_code error;
    if (!fs::folder_entries(folder, error).empty() || error) return;
    // A failed removal needs no handling: the folder remains as an entry of its parent, and the
    // parent's listing then stops the walk.
    fs::remove(folder, error);
    if (folder == archive) return;
  }
}

}  // namespace zenip::book
