// Walking the file system one folder at a time to choose a markdown file to link.
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "book/book_walk.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "render/slug.hpp"
#include "server/pages/pages.hpp"
#include "server/documents/file_changes.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::pages {
namespace {

namespace stdfs = std::filesystem;

bool left_out_of_listing(const std::string& name) {
  static const std::set<std::string, std::less<>> build = {"dist", "target", "vendor", "node_modules", "build"};
  return name.starts_with('.') || build.contains(name);
}

bool is_markdown_path(const stdfs::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  return extension == "md" || extension == "markdown";
}

// The nearest folder at or above `path` holding a ".git" entry; the path itself when none does.
stdfs::path repository_folder_of(const stdfs::path& path) {
  for (stdfs::path folder = path;; folder = folder.parent_path()) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(folder / ".git", error))) return folder;
    if (!folder.has_relative_path()) return path;
  }
}

stdfs::path folder_to_list(const book::Book& book, const std::optional<std::string>& dir) {
  if (!dir) return repository_folder_of(book.outline.root);
  const stdfs::path given(*dir);
  // The server has no working folder of the caller's: a relative path would be read
  // against its own, which is never what the caller meant.
  if (given.is_relative())
    throw Error(fmt::format("{} is relative. The server needs an absolute path; the zenip CLI resolves relative "
                            "paths against the directory it runs in",
                            *dir));
  std::error_code error;
  stdfs::path folder = fs::exists(given, error) ? fs::canonical(given, error) : given;
  if (error) folder = given;
  folder = folder.lexically_normal();
  if (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
  return folder;
}

std::optional<model::BrowseEntry> browse_entry_of(const book::Book& book, const std::set<stdfs::path>& linked,
                                                  const fs::Entry& entry) {
  const std::string name = text::from_utf8_lossy(entry.path().filename().string());
  if (left_out_of_listing(entry.path().filename().string())) return std::nullopt;
  std::error_code error;
  model::BrowseEntry out{name, entry.path(), false, false, false};
  if (entry.is_directory(error)) {
    out.folder = true;
  } else if (is_markdown_path(entry.path())) {
    out.in_book = book::path_within(entry.path(), book.outline.root);
  } else {
    return std::nullopt;
  }
  out.linked = linked.contains(entry.path().lexically_normal());
  return out;
}

}  // namespace

model::PageBrowseResult handle_page_browse(ServerState& state, const model::PageBrowseParams& params) {
  auto [document, book] = document_with_book(state, params.document);
  const stdfs::path folder = folder_to_list(*book, params.dir);
  std::error_code error;
  if (!fs::is_directory(folder, error)) throw Error(fmt::format("{} is no folder", folder.string()));
  std::set<stdfs::path> linked;
  for (const auto& page : book->outline.pages) {
    if (page.file) linked.insert(page.file->lexically_normal());
  }
  const auto entries = fs::folder_entries(folder, error);
  // A failure after some entries keeps those; one before any is the folder's.
  if (error && entries.empty())
    throw Error(fmt::format("cannot list {}", folder.string()), Error::from_errno(error.value()));
  model::PageBrowseResult result;
  result.dir = folder;
  if (folder.has_relative_path()) result.parent = folder.parent_path();
  for (const auto& found : entries) {
    if (auto entry = browse_entry_of(*book, linked, found)) result.entries.push_back(std::move(*entry));
  }
  std::stable_sort(result.entries.begin(), result.entries.end(), [](const auto& a, const auto& b) {
    if (a.folder != b.folder) return a.folder;
    return render::lower_case_text(a.name) < render::lower_case_text(b.name);
  });
  return result;
}

}  // namespace zenip::server::pages
