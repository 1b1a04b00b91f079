/*
 * Works out which pages show a markdown file from outside the book, named by the `file` value of
 * their front matter. Both collecting functions end in linked_pages_of: one reads the page files,
 * the other takes the values out of texts already read. Each value is resolved against its page's
 * folder, then either accepted or turned into a warning. Separately, file_label_of makes a short
 * label for a path by looking for an enclosing `.git`.
 */
#include "book/linked_pages.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "book/book_paths.hpp"
#include "book/book_read.hpp"
#include "book/book_walk.hpp"
#include "core/env.hpp"
#include "core/home_path.hpp"
#include "markdown/front_matter.hpp"
#include "core/text.hpp"
#include "plugin/page_walk.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

namespace {

// lstat does not follow a symbolic link, so a dangling one still counts as existing. Any failure,
// such as a denied folder, counts as absent.
bool path_exists(const std::filesystem::path& path) {
  struct stat st {};
  return os::lstat(path.c_str(), &st) == 0;
}

std::string lossy(const std::filesystem::path& path) { return text::from_utf8_lossy(path.native()); }

}  // namespace

bool is_markdown_path(const std::filesystem::path& path) {
  // Copied, because filename() returns a temporary path that is gone after this line.
  auto name = path.filename().native();
  if (name == "..") return false;
  auto dot = name.rfind('.');
  // A name whose only dot comes first, such as ".md", has no extension and is refused.
  if (dot == std::string::npos || dot == 0) return false;
  auto extension = std::string_view(name).substr(dot + 1);
  return text::is_valid_utf8(extension) && plugin::is_page_file_name(name);
}

std::filesystem::path resolve_linked_file(const std::filesystem::path& page_file, std::string_view value) {
  if (auto below = home_path::below_home(value)) return normalize_lexically(*below);
  std::filesystem::path folder = page_file.has_parent_path() ? page_file.parent_path() : std::filesystem::path("/");
  // From the page "/b/p.md", "../n/x.md" leads to "/n/x.md". An absolute value replaces the folder
  // altogether, as `/` on paths does.
  return normalize_lexically(folder / value);
}

std::vector<LinkedPage> linked_pages_of(const std::filesystem::path& book_folder,
                                        const std::vector<std::filesystem::path>& page_files,
                                        const std::vector<std::optional<std::string>>& file_values,
                                        std::vector<model::Diagnostic>& warnings) {
  std::vector<LinkedPage> linked;
  auto warn = [&](std::string message) { warnings.push_back({model::Severity::warning, std::move(message), std::nullopt}); };
  // Files and values belong together by index, and the shorter list ends the loop. Page order
  // matters: the first page to name a file keeps it, and later ones get a warning. Each refusal
  // continues at once, so a page causes at most one warning.
  for (std::size_t i = 0; i < page_files.size() && i < file_values.size(); ++i) {
    if (!file_values[i] || file_values[i]->empty()) continue;
    const std::string& value = *file_values[i];
    const auto& page_file = page_files[i];
    std::string id = render::page_path_of_file(page_file, book_folder);
    auto target = resolve_linked_file(page_file, value);
    if (!is_markdown_path(target)) {
      warn("`file: " + value + "` of " + id + " is no markdown file, only .md files are shown");
      continue;
    }
    if (path_within(target, book_folder)) {
      warn("`file: " + value + "` of " + id + " lies in the book, it is a page of its own");
      continue;
    }
    // Targets are compared by their normalized spelling, so one file reached through two symbolic
    // links counts as two.
    auto earlier = std::find_if(linked.begin(), linked.end(), [&](const LinkedPage& p) { return p.target == target; });
    if (earlier != linked.end()) {
      std::string other = render::page_path_of_file(earlier->page_file, book_folder);
      warn(id + " names the file " + other + " shows, `file: " + value + "`; only " + other + " shows it");
      continue;
    }
    linked.push_back({page_file, value, std::move(target)});
  }
  return linked;
}

std::vector<LinkedPage> collect_linked_pages(const std::filesystem::path& book_folder,
                                             const std::vector<std::filesystem::path>& page_files,
                                             const std::vector<std::optional<std::string>>& texts,
                                             std::vector<model::Diagnostic>& warnings) {
  std::vector<std::optional<std::string>> file_values;
  file_values.reserve(texts.size());
  for (const auto& text : texts) {
    if (text) {
      file_values.push_back(markdown::split_front_matter(*text).front_matter.file);
    } else {
      // A page without a text still gets an empty entry; leaving it out would shift the later
      // values onto the wrong pages.
      file_values.emplace_back();
    }
  }
  return linked_pages_of(book_folder, page_files, file_values, warnings);
}

std::vector<LinkedPage> collect_linked_pages(const std::filesystem::path& book_folder,
                                             const std::vector<std::filesystem::path>& page_files,
                                             std::vector<model::Diagnostic>& warnings) {
  std::vector<std::optional<std::string>> texts;
  texts.reserve(page_files.size());
  // The texts of all pages are held in memory together until their front matter has been read.
  for (const auto& file : page_files) texts.push_back(read_text_file(file));
  return collect_linked_pages(book_folder, page_files, texts, warnings);
}

std::string file_label_of(const std::filesystem::path& path) {
  // Searches from the innermost folder outwards, so the nearest `.git` wins, whether it is a
  // folder or a file. With "/w/r/.git" present, "/w/r/docs/a.md" is labelled "docs/a.md".
  for (auto folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    if (path_exists(folder / ".git")) return lossy(path.lexically_relative(folder));
    // The root is its own parent, so without this stop the loop would never end for an absolute
    // path.
    if (folder == folder.parent_path()) break;
  }
  return home_path::shortened_by_names(path);
}

}  // namespace zenip::book
