// Checking the folders that pages are filed into.
#include "book/filing.hpp"

#include "core/fs_ops.hpp"

#include <fmt/format.h>

#include <system_error>

namespace zenip::book {

namespace {

// Whether `path` is `root` or lies below it, compared name by name.
bool lies_within(const std::filesystem::path& path, const std::filesystem::path& root) {
  // Comparing whole names, not characters, keeps /notes/book2 from passing as part of /notes/book.
  auto inner = path.begin();
  for (auto outer = root.begin(); outer != root.end(); ++outer, ++inner) {
    if (outer->empty()) continue;  // a trailing separator of the root
    if (inner == path.end() || *inner != *outer) return false;
  }
  return true;
}

}  // namespace

bool folder_stays_in_book(const std::filesystem::path& book_folder, std::string_view folder) {
  // System calls end a path at a NUL, so the folder checked and the folder used could differ.
  if (folder.find('\0') != std::string_view::npos) return false;
  std::filesystem::path relative(folder);
  // Joining an absolute path with "/" would replace the book folder instead of extending it.
  if (relative.is_absolute() || relative.has_root_name()) return false;
  std::filesystem::path book = book_folder.lexically_normal();
  // Catches ".." without touching the disk: for the book /n/book, "a/../../x" becomes /n/x and is
  // refused.
  std::filesystem::path joined = (book_folder / relative).lexically_normal();
  if (!lies_within(joined, book)) return false;
  // A symbolic link on the way may still lead elsewhere: compare the real places.
  std::error_code failed;
  // The book folder is resolved as well, since it may itself be reached through a link; the
  // resolved folder would then not begin with the book's path as given.
  std::filesystem::path real_book = fs::weakly_canonical(book_folder, failed);
  if (failed) return false;
  std::filesystem::path real_folder = fs::weakly_canonical(book_folder / relative, failed);
  if (failed) return false;
  return lies_within(real_folder.lexically_normal(), real_book.lexically_normal());
}

std::vector<std::pair<std::string, PropertyConfig>> filing_properties(const BookConfig& config,
                                                                      const std::filesystem::path& book_folder,
                                                                      std::vector<model::Diagnostic>& diagnostics) {
  std::vector<std::pair<std::string, PropertyConfig>> out;
  for (const PropertyConfig& table : config.properties) {
    if (table.file_into.empty()) continue;
    // Folders are erased from this copy while the loop reads the original, so erasing cannot
    // disturb the iteration, and `config` stays as it was read.
    PropertyConfig kept = table;
    for (const auto& [value, folder] : table.file_into) {
      if (folder_stays_in_book(book_folder, folder)) continue;
      kept.file_into.erase(value);
      diagnostics.push_back({model::Severity::warning,
                             fmt::format("the folder `{}` that `{}` files pages into for `{}` lies outside the "
                                         "book; no page is moved there",
                                         folder, table.name, value),
                             std::nullopt});
    }
    // A table that lost all its folders is dropped here, but the warnings already added for it
    // remain.
    if (!kept.file_into.empty()) out.emplace_back(table.name, std::move(kept));
  }
  return out;
}

}  // namespace zenip::book
