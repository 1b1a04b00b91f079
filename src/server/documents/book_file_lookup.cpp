/*
 * Turns a path written in a page into a canonical file on disk, or into nothing. The written path
 * is first joined to the book's folder and accepted if its canonical form lies inside; otherwise
 * it must match an entry of a list of outside files, which the caller passes in and which is
 * gathered here from the cached book's linked pages. Private environment files are refused on both
 * ways.
 */
#include "server/documents/book_file_lookup.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "book/book_cache.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

namespace stdfs = std::filesystem;

// Compares whole pieces: from `/b/book`, `/b/bookmark` is `../bookmark` and is refused, while
// `/b/book/img/a.png` is `img/a.png` and passes. The test is purely lexical, so both paths must be
// canonical already.
bool lies_within_book(const stdfs::path& inner, const stdfs::path& outer) {
  auto rest = inner.lexically_relative(outer);
  return !rest.empty() && *rest.begin() != ".." && !rest.is_absolute();
}

bool is_regular_book_file(const stdfs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

bool is_private_env_file(const stdfs::path& path) {
  std::string name = path.filename().string();
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return text::ascii_lower(c); });
  return name.ends_with(".private.env.json");
}

std::optional<BookFileBase> book_file_base(const stdfs::path& location, std::string_view written) {
  std::error_code error;
  BookFileBase base;
  // A symbolic link to a folder does not count as the book folder; its parent is taken instead.
  if (!fs::is_symlink(location, error) && fs::is_directory(location, error)) {
    base.folder = location;
  } else if (location.has_parent_path()) {
    base.folder = location.parent_path();
  } else {
    return std::nullopt;
  }
  std::string relative;
  // Replaces whole pieces only: `@up/img/a.png` becomes `../img/a.png`, but `@upper` stays. A
  // leading slash survives, so the result can be absolute.
  for (std::size_t start = 0;;) {
    const std::size_t slash = written.find('/', start);
    const auto piece = written.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (start > 0) relative += '/';
    relative += piece == "@up" ? std::string_view("..") : piece;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  base.relative = relative;
  return base;
}

std::optional<stdfs::path> resolve_book_file(const stdfs::path& location, std::string_view written,
                                             const std::vector<stdfs::path>& shown_outside) {
  if (is_private_env_file(stdfs::path(std::string(written)))) return std::nullopt;
  auto base = book_file_base(location, written);
  if (!base) return std::nullopt;
  const stdfs::path candidate = (base->folder / base->relative).lexically_normal();
  std::error_code error;
  auto canonical = fs::canonical(candidate, error);
  std::error_code root_error;
  auto root = fs::canonical(base->folder, root_error);
  if (!error && !root_error && lies_within_book(canonical, root) && is_regular_book_file(canonical)) {
    // Checked again on the resolved file, since a link with another name may lead to a private
    // one.
    if (is_private_env_file(canonical)) return std::nullopt;
    return canonical;
  }
  for (const auto& file : shown_outside) {
    // The candidate is compared uncanonicalised, so both sides must be cleaned the same way.
    if (file.lexically_normal() != candidate || !is_regular_book_file(file)) continue;
    auto shown = fs::canonical(file, error);
    if (error || is_private_env_file(shown)) return std::nullopt;
    return shown;
  }
  return std::nullopt;
}

std::vector<stdfs::path> files_shown_outside(ServerState& state, const stdfs::path& location) {
  auto book = book::load_book_cached(state.books, location, server_book_inputs(state));
  std::vector<stdfs::path> files;
  for (const auto& page : book->outline.pages) {
    if (!page.file) continue;
    files.push_back(*page.file);
    // The local files the linked file refers to, from its own folder.
    for (const auto& [target, link] : *page.links) {
      if (!link.file && !link.diagram) continue;
      const std::string_view written(target);
      // Drops the fragment: `notes.md#top` gives `notes.md`, and a bare `#top` gives nothing and
      // is skipped.
      const auto path = written.substr(0, written.find('#'));
      if (path.empty() || path.find("://") != std::string_view::npos || path.starts_with('/')) continue;
      // Existence is not tested here; resolve_book_file does that when a path matches.
      files.push_back((page.file->parent_path() / std::string(path)).lexically_normal());
    }
  }
  return files;
}

}  // namespace zenip::server
