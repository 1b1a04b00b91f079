#pragma once
// Linked pages: a page file of the book whose front matter `file` names a markdown file
// elsewhere on the disk (the agent notes at a repository's root, a sub project's
// read-me). The book shows that outside file as the page; the page's front matter,
// title and place stay in the page file. The loader finds them here, checks their
// targets and keeps the targets so that the book cache notices when one changes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/diagram.hpp"

namespace zenip::book {

struct LinkedPage {
  std::filesystem::path page_file;  // inside the book
  std::string file;                 // its `file` value exactly as written
  std::filesystem::path target;     // the outside file, resolved and normalised
  bool operator==(const LinkedPage&) const = default;
};

// Whether a path's file name has the extension "md" or "markdown", exactly.
bool is_markdown_path(const std::filesystem::path& path);

// The file a `file` value names: under HOME for "~/..." when HOME is set, else joined
// onto the page file's folder ("/" when it has none); normalised lexically.
std::filesystem::path resolve_linked_file(const std::filesystem::path& page_file, std::string_view value);

// The linked pages among the page files (in their order). `texts` holds each page
// file's text, none when it could not be read as UTF-8 (the page is then skipped).
// Targets that are no markdown file, lie in the book, or are shown by an earlier page
// are refused with a warning each (no line) in `warnings`.
std::vector<LinkedPage> collect_linked_pages(const std::filesystem::path& book_folder,
                                             const std::vector<std::filesystem::path>& page_files,
                                             const std::vector<std::optional<std::string>>& texts,
                                             std::vector<model::Diagnostic>& warnings);

// The same from each page file's front matter `file` value (none when it has none or
// could not be read).
std::vector<LinkedPage> linked_pages_of(const std::filesystem::path& book_folder,
                                        const std::vector<std::filesystem::path>& page_files,
                                        const std::vector<std::optional<std::string>>& file_values,
                                        std::vector<model::Diagnostic>& warnings);

// The same, reading the page files.
std::vector<LinkedPage> collect_linked_pages(const std::filesystem::path& book_folder,
                                             const std::vector<std::filesystem::path>& page_files,
                                             std::vector<model::Diagnostic>& warnings);

// The label shown for a linked page's target: its path inside the nearest repository
// (a folder holding ".git"), else "~/" and its path under HOME, else the whole path.
std::string file_label_of(const std::filesystem::path& path);

}  // namespace zenip::book
