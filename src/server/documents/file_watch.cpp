#include "server/documents/file_watch.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "book/book_cache.hpp"
#include "book/linked_pages.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "format/format.hpp"
#include "model/events/event.hpp"
#include "plugin/page_walk.hpp"
#include "server/documents/book_lookups.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

bool is_folder(const std::filesystem::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::vector<model::Document> open_book_documents(ServerState& state, bool books_only) {
  std::vector<model::Document> open;
  auto store = state.read_store();
  for (const auto& document : store->documents) {
    if (document.closed || (books_only && document.format != "book")) continue;
    open.push_back(document);
  }
  return open;
}

// The components of `path` below `root`, or none when it does not lie under it.
std::optional<std::vector<std::filesystem::path>> components_below(const std::filesystem::path& path,
                                                                   const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return std::nullopt;
  }
  std::vector<std::filesystem::path> rest;
  for (; p != path.end(); ++p) {
    if (!p->empty()) rest.push_back(*p);
  }
  return rest;
}

bool extension_is_markdown(const std::filesystem::path& path) {
  auto extension = format::path_extension(path);
  auto raw = path.extension().native();
  return extension && (raw == ".md" || raw == ".markdown");
}

// The files a loaded book shows from outside its folder.
std::vector<std::filesystem::path> outside_files(ServerState& state, const std::filesystem::path& book_path) {
  if (!is_folder(book_path)) return {};
  auto book = book::load_book_cached(state.books, book_path, server_book_inputs(state));
  std::vector<std::filesystem::path> files;
  for (const auto& file : book->files) {
    if (!components_below(file, book->dir)) files.push_back(file);
  }
  return files;
}

std::vector<std::filesystem::path> outside_files_of(const book::Book& book) {
  std::vector<std::filesystem::path> files;
  for (const auto& file : book.files) {
    if (!components_below(file, book.dir)) files.push_back(file);
  }
  return files;
}

// Whether a changed path below a book's folder can change the book as it was last
// loaded: a page (a markdown file) or a folder anywhere the walk goes, a folder the
// book used (removed with its pages), the files the book stamps beside its walk, and
// any file in a folder the book uses. Changes under hidden names and build folders,
// which the walk never enters, and to other files leave the book as it is: a book
// opened at "/" does not reload for every log line written on the machine.
bool book_uses_changed_path(const book::Book& book, const std::filesystem::path& changed) {
  if (std::find(book.unwalked_files.begin(), book.unwalked_files.end(), changed) != book.unwalked_files.end())
    return true;
  auto rest = components_below(changed, book.dir);
  if (!rest) return true;
  for (const auto& part : *rest) {
    const auto& name = part.native();
    if (name.starts_with('.') || plugin::is_never_walked_name(name)) return false;
  }
  if (book::is_markdown_path(changed) || is_folder(changed)) return true;
  const auto& used = book.used_folders;
  if (std::binary_search(used.begin(), used.end(), changed.parent_path())) return true;
  // A folder the book used, or one holding such folders, that went away.
  auto below = std::lower_bound(used.begin(), used.end(), changed);
  return below != used.end() && components_below(*below, changed).has_value();
}

bool is_link(const std::filesystem::path& path) {
  std::error_code error;
  return fs::is_symlink(path, error);
}

// At most this many targets of links are watched for one book.
constexpr std::size_t max_link_targets = 256;

// What the book reads through symbolic links in its folder, outside it: the target of
// a linked folder with what lies below it, and the folder of a linked page's target.
// Changes there are made where no watch of the book's folder sees them.
std::vector<WatchedPath> link_targets(const book::Book& book) {
  std::vector<WatchedPath> targets;
  // /proc and /sys lead everywhere through their links, and are never watched.
  if (fs::on_system_view(book.dir)) return targets;
  auto add = [&](const std::filesystem::path& link, bool folder) {
    std::error_code error;
    auto target = fs::canonical(link, error);
    // A target inside the book is watched with its folder already; one that holds the
    // book (a link back up) would watch far more than the book reads.
    if (error || components_below(target, book.dir) || components_below(book.dir, target)) return;
    if (targets.size() >= max_link_targets) return;
    targets.push_back(folder ? WatchedPath{std::move(target), true} : WatchedPath{target.parent_path(), false});
  };
  for (const auto& folder : book.used_folders) {
    if (folder != book.dir && components_below(folder, book.dir) && is_link(folder)) add(folder, true);
  }
  for (const auto& page : book.outline.pages) {
    if (components_below(page.path, book.dir) && is_link(page.path)) add(page.path, false);
  }
  std::sort(targets.begin(), targets.end());
  targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
  return targets;
}

// Whether a changed path lies where the book reads through a link.
bool under_link_target(const std::vector<WatchedPath>& targets, const std::filesystem::path& changed) {
  return std::any_of(targets.begin(), targets.end(), [&](const WatchedPath& target) {
    if (!target.recursive) return changed.parent_path() == target.path || changed == target.path;
    return components_below(changed, target.path).has_value();
  });
}

bool is_resource_file(const std::vector<std::filesystem::path>& resources, const std::filesystem::path& file) {
  return std::any_of(resources.begin(), resources.end(), [&](const std::filesystem::path& resource) {
    if (resource == file) return true;
    std::error_code error;
    auto canonical = fs::canonical(resource, error);
    return !error && canonical == file;
  });
}

}  // namespace

std::vector<WatchedPath> watched_paths(ServerState& state) {
  std::vector<WatchedPath> paths;
  for (const auto& document : open_book_documents(state, false)) {
    if (document.format == "book" && is_folder(document.path)) {
      for (const auto& folder : book_plugin_folders(document.path)) {
        if (is_folder(folder)) paths.push_back({folder, true});
      }
      // Resource files are watched through their folders with a filter (the watcher's
      // refresh); the other outside files through their folders here.
      const auto resources = book_resource_files(document.path);
      for (const auto& file : outside_files(state, document.path)) {
        if (is_resource_file(resources, file)) continue;
        auto folder = file.parent_path();
        if (is_folder(folder)) {
          paths.push_back({folder, false});
        } else if (auto nearest = nearest_existing_folder(file)) {
          paths.push_back({nearest->first, true});
        }
      }
      paths.push_back({document.path, true});
      if (auto book = state.books.peek(document.path)) {
        for (auto& target : link_targets(*book)) paths.push_back(std::move(target));
      }
    } else if (document.path.has_parent_path()) {
      paths.push_back({document.path.parent_path(), false});
    }
  }
  return paths;
}

std::vector<std::filesystem::path> outside_resource_files(ServerState& state) {
  std::vector<std::filesystem::path> files;
  for (const auto& document : open_book_documents(state, true)) {
    for (auto& file : book_resource_files(document.path)) {
      if (!components_below(file, document.path)) files.push_back(std::move(file));
    }
  }
  return files;
}

std::vector<std::filesystem::path> document_watch_list(ServerState& state) {
  std::vector<std::filesystem::path> list;
  for (const auto& document : open_book_documents(state, false)) {
    if (document.format == "book" && is_folder(document.path)) {
      list.push_back(document.path / "zenip.toml");
    } else {
      list.push_back(document.path);
    }
  }
  return list;
}

bool book_contains_path(const std::filesystem::path& book_path, const std::filesystem::path& changed) {
  const bool folder = is_folder(book_path);
  if (folder) {
    for (const auto& plugins : book_plugin_folders(book_path)) {
      if (components_below(changed, plugins)) return true;
    }
  }
  const std::filesystem::path root = folder ? book_path : book_path.parent_path();
  if (root.empty()) return false;
  auto rest = components_below(changed, root);
  if (!rest) return false;
  for (const auto& part : *rest) {
    if (!part.native().empty() && part.native()[0] == '.') return false;
  }
  if (folder) return true;
  if (changed == book_path) return true;
  if (!changed.has_extension() || changed.filename().native().find('.', 1) == std::string::npos) return true;
  return !extension_is_markdown(changed);
}

bool book_holds_changed_file(ServerState& state, const std::filesystem::path& book_path,
                             const std::filesystem::path& changed) {
  const auto outside = outside_files(state, book_path);
  return std::find(outside.begin(), outside.end(), changed) != outside.end() || book_contains_path(book_path, changed);
}

std::filesystem::path normalize_changed_path(const std::filesystem::path& changed) {
  std::error_code error;
  auto absolute = fs::absolute(changed, error);
  if (error) return changed;
  return normalize_document_path(absolute);
}

std::vector<std::string> reload_changed_documents(ServerState& state, const std::filesystem::path& changed) {
  return reload_changed_documents(state, std::vector<std::filesystem::path>{changed});
}

std::vector<std::string> reload_changed_documents(ServerState& state,
                                                  const std::vector<std::filesystem::path>& changed) {
  std::vector<std::filesystem::path> paths;
  for (const auto& path : changed) {
    paths.push_back(normalize_changed_path(path));
    // A link made in the book resolves to what it leads to outside it: the path it has
    // in the book counts as well.
    std::error_code error;
    auto spelled = fs::absolute(path, error).lexically_normal();
    if (!error && spelled != paths.back()) paths.push_back(std::move(spelled));
  }
  auto book_holds_any = [&](const std::filesystem::path& book_path, const std::vector<std::filesystem::path>& outside) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::filesystem::path& path) {
      return std::find(outside.begin(), outside.end(), path) != outside.end() || book_contains_path(book_path, path);
    });
  };
  // Decided against the book as it was last loaded, when the cache holds it: a change
  // to a file the book does not use leaves it as it is.
  auto book_uses_any = [&](const std::filesystem::path& book_path) {
    const auto before = state.books.peek(book_path);
    if (!before || !is_folder(book_path)) return book_holds_any(book_path, outside_files(state, book_path));
    const auto outside = outside_files_of(*before);
    const auto plugins = book_plugin_folders(book_path);
    const auto linked = link_targets(*before);
    return std::any_of(paths.begin(), paths.end(), [&](const std::filesystem::path& path) {
      if (std::find(outside.begin(), outside.end(), path) != outside.end()) return true;
      if (under_link_target(linked, path)) return true;
      for (const auto& folder : plugins) {
        if (components_below(path, folder)) return true;
      }
      return book_contains_path(book_path, path) && book_uses_changed_path(*before, path);
    });
  };
  std::map<std::string, std::string> titles;
  std::set<std::string> looked_at;
  for (const auto& document : open_book_documents(state, true)) {
    looked_at.insert(document.id);
    if (!book_uses_any(document.path)) continue;
    auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    titles[document.id] = book->outline.title;
  }
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    std::vector<std::string> ids;
    const auto now = server_now();
    for (auto& document : store.documents) {
      if (document.closed) continue;
      bool matches = false;
      if (document.format == "book") {
        // A book opened since it was looked at above is checked by its folder alone.
        matches = titles.contains(document.id) || (!looked_at.contains(document.id) && book_holds_any(document.path, {}));
      } else {
        const auto own = document.path.lexically_normal();
        matches = std::find(paths.begin(), paths.end(), own) != paths.end();
      }
      if (!matches) continue;
      if (auto title = titles.find(document.id); title != titles.end()) document.title = title->second;
      ++document.revision;
      document.updated_at = now;
      changes.push(document.session_id, document.id, model::DocumentChanged{document});
      ids.push_back(document.id);
    }
    return ids;
  });
}

bool document_has_watch(ServerState& state, std::string_view document_id) {
  auto store = state.lock_store();
  return std::any_of(store->sessions.begin(), store->sessions.end(), [&](const model::Session& session) {
    return std::any_of(session.watches.begin(), session.watches.end(),
                       [&](const model::Watch& watch) { return watch.document_id == document_id; });
  });
}

}  // namespace zenip::server
