/*
 * Walks a book's folder tree and gives its page files and the folders that belong to the book,
 * leaving out hidden names, excluded paths and plugin folders. There are two recursive walks with
 * the same rule for folders: one lists only folders, the other lists pages as well and stops at a
 * page limit. Both share the idea of a trail of entered folders, which must hold the starting
 * folder before the walk begins. The excluded paths come from the book's configuration, and names
 * that are not UTF-8 are taken out in a separate step after the walk. The remaining functions
 * judge names: home pages, archive stamps and the ids beneath them.
 */
#include "book/book_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "book/book_paths.hpp"
#include "book/book_read.hpp"
#include "book/work_pool.hpp"
#include "core/env.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "plugin/page_walk.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

namespace {

// Returns whether the folder belongs to the book: it holds a page, or a subfolder that belongs, or
// nothing but hidden names, so an empty folder counts too. One that cannot be read does not. The
// folder's own name is added by the caller, not here.
bool walk_book_folder(const std::filesystem::path& folder, const std::filesystem::path& book_folder,
                      const std::vector<std::filesystem::path>& excluded, std::vector<std::string>& folders,
                      plugin::FolderTrail& trail) {
  std::vector<std::string> names;
  if (!plugin::sorted_entry_names(folder, names)) return false;
  bool hidden_only = true;
  bool found = false;
  for (const auto& name : names) {
    if (name.starts_with('.')) continue;
    // Set before the excluded paths are tested, so a folder whose one visible entry is excluded
    // does not pass as empty.
    hidden_only = false;
    std::filesystem::path entry = folder / name;
    if (std::find(excluded.begin(), excluded.end(), entry) != excluded.end()) continue;
    struct stat st {};
    // An entry whose status cannot be read, such as a link that leads nowhere, still counts as a
    // page if its name is a page's.
    if (os::stat(entry.c_str(), &st) != 0) {
      found = found || plugin::is_page_file_name(name);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      if (plugin::holds_plugin_manifest(entry) || plugin::is_never_walked_name(name)) continue;
      // Device and inode stand for the folder itself and not for the path to it, so a link back to
      // a folder above is met as that same folder. A folder the trail refuses is skipped.
      if (!trail.enter(st.st_dev, st.st_ino)) continue;
      std::size_t mark = folders.size();
      bool qualifies = walk_book_folder(entry, book_folder, excluded, folders, trail);
      // The subfolders are already in the list when the answer is known, so the folder is put in
      // front of them: with guide/setup added at mark, guide goes in at mark and comes first. A
      // folder that does not qualify has left nothing behind, as a qualifying subfolder would have
      // made it qualify.
      if (qualifies) {
        folders.insert(folders.begin() + static_cast<std::ptrdiff_t>(mark),
                       render::relative_slash_path(entry, book_folder));
        found = true;
      }
    } else if (plugin::is_page_file_name(name)) {
      found = true;
    }
  }
  return found || hidden_only;
}

// Both walks at once: pages as the page walk lists them, folders as the folder walk
// does. Entries are looked at relative to the open folder, which saves a path lookup
// per entry.
// Folders with at least this many entries have their metadata read with help.
constexpr std::size_t helped_walk_entries = 128;

// The last names of the excluded paths: an entry whose name is none of them needs no
// comparison of whole paths, which costs more than reading the entry's metadata.
struct ExcludedPaths {
  // Only a reference, so the vector must outlive this object.
  const std::vector<std::filesystem::path>& paths;
  // Runs parallel to paths.
  std::vector<std::string> last_names;

  explicit ExcludedPaths(const std::vector<std::filesystem::path>& excluded) : paths(excluded) {
    for (const auto& path : excluded) {
      std::string last;
      for (const auto& part : path)
        if (!part.empty()) last = part.native();
      last_names.push_back(std::move(last));
    }
  }

  // The name only rules entries out; the whole path decides. With book/drafts excluded,
  // book/guide/drafts has the same last name but is not held.
  bool holds(std::string_view name, const std::filesystem::path& entry) const {
    for (std::size_t i = 0; i < paths.size(); ++i)
      if (last_names[i] == name && paths[i] == entry) return true;
    return false;
  }
};

// One walk of the book's tree: the folders entered and whether a limit cut it short.
struct TreeWalk {
  plugin::FolderTrail trail;
  // Once set, the loop at every level of the recursion stops at its next entry.
  bool pages_full = false;
  PageStatus page_status = PageStatus::read;
};

// Takes over fd and closes it on every way out. Names are read and sorted first, then statuses are
// read, and only then are the entries handled in name order, so help with the statuses does not
// affect the order of the result. The return value follows the same rule as walk_book_folder.
bool walk_tree_folder(int fd, const std::filesystem::path& folder, const std::filesystem::path& book_folder,
                      const ExcludedPaths& excluded, std::vector<WalkedFile>& pages,
                      std::vector<std::string>& folders, TreeWalk& walk) {
  DIR* dir = os::fdopendir(fd);
  if (!dir) {
    os::close(fd);
    return false;
  }
  // Each name with its type as the listing gives it (DT_UNKNOWN where it does not).
  std::vector<std::pair<std::string, unsigned char>> names;
  while (const dirent* entry = os::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name, entry->d_type);
  }
  std::sort(names.begin(), names.end());
  // The entries' metadata first, with help for a large folder: those calls are most
  // of the walk's time.
  struct Listed {
    std::filesystem::path entry;
    // Points into names, which must not change once listed is being filled.
    const std::string* name = nullptr;
    bool known = false;
    struct stat st {};
  };
  std::vector<Listed> listed;
  listed.reserve(names.size());
  bool hidden_only = true;
  // A regular file needs no status to be told from a folder: when the caller takes the
  // page files' status itself, only the other entries' are read here.
  std::vector<std::size_t> to_read;
  for (const auto& [name, type] : names) {
    if (name.starts_with('.')) continue;
    hidden_only = false;
    std::filesystem::path entry = folder / name;
    if (excluded.holds(name, entry)) continue;
    // The size before the push is the index this entry is about to get. A link or an entry of
    // unknown type is always read, since it may turn out to be a folder.
    if (walk.page_status == PageStatus::read || type != DT_REG) to_read.push_back(listed.size());
    listed.push_back({std::move(entry), &name});
  }
  const int dir_fd = ::dirfd(dir);
  // Each k writes to an item of its own, and listed no longer grows, so the calls do not get in
  // each other's way. The flag 0 makes fstatat follow links.
  auto read_status = [&](std::size_t k) {
    Listed& item = listed[to_read[k]];
    item.known = os::fstatat(dir_fd, item.name->c_str(), &item.st, 0) == 0;
  };
  if (to_read.size() >= helped_walk_entries) {
    helped_for(to_read.size(), read_status);
  } else {
    for (std::size_t k = 0; k < to_read.size(); ++k) read_status(k);
  }
  bool found = false;
  for (auto& item : listed) {
    if (walk.pages_full) break;
    const std::string& name = *item.name;
    std::filesystem::path& entry = item.entry;
    const struct stat& st = item.st;
    const bool known = item.known;
    // Without a status the entry is not taken for a folder. That covers both a failed read and a
    // regular file whose status was left to the caller; either one is then judged by its name.
    if (known && S_ISDIR(st.st_mode)) {
      if (plugin::holds_plugin_manifest(entry) || plugin::is_never_walked_name(name)) continue;
      if (!walk.trail.enter(st.st_dev, st.st_ino)) continue;
      std::size_t mark = folders.size();
      // The child closes this descriptor itself. The parent's stays open meanwhile, so one is held
      // for each level of depth.
      int child = os::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      bool qualifies = child >= 0 && walk_tree_folder(child, entry, book_folder, excluded, pages, folders, walk);
      if (qualifies) {
        folders.insert(folders.begin() + static_cast<std::ptrdiff_t>(mark),
                       render::relative_slash_path(entry, book_folder));
        found = true;
      }
    } else if (plugin::is_page_file_name(name)) {
      // Tested before the page is added, so a book with exactly the limit is not reported as full;
      // it takes one page more.
      if (pages.size() >= book_page_limit) {
        walk.pages_full = true;
        break;
      }
      found = true;
      pages.push_back({std::move(entry), known ? std::optional<struct stat>(st) : std::nullopt});
    }
  }
  // This also closes fd, which belongs to dir since fdopendir.
  os::closedir(dir);
  return found || hidden_only;
}

bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Gives the default configuration when a single file was opened, when there is no readable book
// file, and when its text cannot be parsed. Only the last of these is reported.
BookConfig read_book_config(const std::filesystem::path& book_folder, bool opened_as_folder,
                            std::vector<model::Diagnostic>& diagnostics) {
  if (!opened_as_folder) return {};
  auto text = read_text_file(book_folder / book_file_name);
  if (!text) return {};
  auto config = parse_book_config(*text);
  if (config) return std::move(*config);
  std::string reason = config.error().shown.empty() ? config.error().message : config.error().shown;
  diagnostics.push_back(
      {model::Severity::error, std::string(book_file_name) + " is not valid and was ignored: " + reason, std::nullopt});
  return {};
}

// Compares whole path parts, so book/guidebook is not within book/guide, while a folder is within
// itself. It goes by spelling alone and resolves neither links nor dots.
bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (const auto& part : folder) {
    if (part.empty()) continue;  // a trailing separator
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return true;
}

// Ignored entries are normalized because they are later compared by spelling with the paths of the
// walk.
std::vector<std::filesystem::path> book_excluded_paths(const std::filesystem::path& book_folder,
                                                       const BookConfig& config) {
  std::vector<std::filesystem::path> excluded;
  for (const auto& entry : config.ignore) excluded.push_back(normalize_lexically(book_folder / entry));
  excluded.push_back(book_folder / archive_folder_name);
  excluded.push_back(book_folder / templates_folder_name);
  return excluded;
}

// Applies the rules of the walk to one path without walking. The book's configuration is read from
// disk at each call, and its diagnostics are dropped. Hidden and never walked names are looked for
// in the last part only.
bool is_excluded_from_book(const std::filesystem::path& book_folder, const std::filesystem::path& path) {
  std::filesystem::path named = path;
  // A path that ends in a separator has no file name; its parent path is the same path without the
  // separator. The root alone is left as it is and is caught by the empty name below.
  if (!named.has_filename() && named.has_relative_path()) named = named.parent_path();  // a trailing separator
  std::string name = named.filename().string();
  if (name.empty() || name == ".." || name == "." ) return true;
  if (name.starts_with('.') || plugin::is_never_walked_name(name)) return true;
  if (plugin::holds_plugin_manifest(named)) return true;
  std::vector<model::Diagnostic> ignored;
  auto config = read_book_config(book_folder, true, ignored);
  for (const auto& excluded : book_excluded_paths(book_folder, config)) {
    if (path_within(named, excluded)) return true;
  }
  return false;
}

// The starting folder is not put in the list; whether it qualifies is the return value. Names are
// relative to book_folder, even when the walk starts further down.
bool collect_book_folders(const std::filesystem::path& folder, const std::filesystem::path& book_folder,
                          const std::vector<std::filesystem::path>& excluded, std::vector<std::string>& folders) {
  plugin::FolderTrail trail;
  struct stat st {};
  if (os::stat(folder.c_str(), &st) == 0) trail.enter(st.st_dev, st.st_ino);
  return walk_book_folder(folder, book_folder, excluded, folders, trail);
}

WalkLimits walk_book_tree(const std::filesystem::path& book_folder, const std::vector<std::filesystem::path>& excluded,
                          std::vector<WalkedFile>& pages, std::vector<std::string>& folders, PageStatus page_status) {
  // release hands the descriptor to walk_tree_folder, which closes it. If the folder cannot be
  // opened, both lists stay as they were and no limit is reported.
  int fd = fs::open_file(book_folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC).release();
  if (fd < 0) return {};
  TreeWalk walk;
  walk.page_status = page_status;
  struct stat st {};
  if (os::fstat(fd, &st) == 0) walk.trail.enter(st.st_dev, st.st_ino);
  walk_tree_folder(fd, book_folder, book_folder, ExcludedPaths(excluded), pages, folders, walk);
  return {.pages_full = walk.pages_full, .folders_full = walk.trail.full()};
}

std::vector<model::Diagnostic> walk_limit_warnings(const std::filesystem::path& root, const WalkLimits& limits) {
  std::vector<model::Diagnostic> warnings;
  if (limits.pages_full) {
    warnings.push_back({model::Severity::warning,
                        root.string() + " holds more than " + std::to_string(book_page_limit) +
                            " pages; the book shows the first " + std::to_string(book_page_limit),
                        std::nullopt});
  }
  if (limits.folders_full) {
    warnings.push_back({model::Severity::warning,
                        root.string() + " holds more than " + std::to_string(plugin::walk_folder_limit) +
                            " folders; the book shows the pages of the first " +
                            std::to_string(plugin::walk_folder_limit),
                        std::nullopt});
  }
  return warnings;
}

namespace {

// The warnings named one by one; the rest are counted.
constexpr std::size_t named_non_utf8_names = 10;

template <typename Item, typename PathOf>
void drop_non_utf8(std::vector<Item>& items, PathOf path_of, std::vector<std::string>& dropped) {
  // Stable, so the items that stay keep the order of the walk. The others must be noted before the
  // erase, and are converted so that the warnings are valid text.
  auto kept = std::stable_partition(items.begin(), items.end(),
                                    [&](const Item& item) { return text::is_valid_utf8(path_of(item)); });
  for (auto it = kept; it != items.end(); ++it) dropped.push_back(text::from_utf8_lossy(path_of(*it)));
  items.erase(kept, items.end());
}

// With 13 names dropped, 10 are named and one last warning counts the other 3.
std::vector<model::Diagnostic> non_utf8_warnings(const std::vector<std::string>& dropped) {
  std::vector<model::Diagnostic> warnings;
  for (std::size_t i = 0; i < dropped.size() && i < named_non_utf8_names; ++i)
    warnings.push_back({model::Severity::warning,
                        dropped[i] + " has a name that is not UTF-8 text; the book leaves it out", std::nullopt});
  if (dropped.size() > named_non_utf8_names)
    warnings.push_back({model::Severity::warning,
                        std::to_string(dropped.size() - named_non_utf8_names) +
                            " more files and folders have names that are not UTF-8 text; the book leaves them out",
                        std::nullopt});
  return warnings;
}

}  // namespace

// The whole path is tested, so a page with a good name in a badly named folder is left out as
// well. Folders come first in the warnings.
std::vector<model::Diagnostic> leave_out_names_not_utf8(std::vector<std::filesystem::path>& pages,
                                                        std::vector<std::string>& folders) {
  std::vector<std::string> dropped;
  drop_non_utf8(folders, [](const std::string& folder) -> std::string_view { return folder; }, dropped);
  drop_non_utf8(pages, [](const std::filesystem::path& page) -> std::string_view { return page.native(); }, dropped);
  return non_utf8_warnings(dropped);
}

std::vector<model::Diagnostic> leave_out_names_not_utf8(std::vector<WalkedFile>& pages,
                                                        std::vector<std::string>& folders) {
  std::vector<std::string> dropped;
  drop_non_utf8(folders, [](const std::string& folder) -> std::string_view { return folder; }, dropped);
  drop_non_utf8(pages, [](const WalkedFile& page) -> std::string_view { return page.path.native(); }, dropped);
  return non_utf8_warnings(dropped);
}

// Only the last part of the id counts, in any letter case: guide/README is a home page's name,
// homepage is not.
bool is_home_page_name(std::string_view page_id) {
  auto slash = page_id.rfind('/');
  std::string name(slash == std::string_view::npos ? page_id : page_id.substr(slash + 1));
  for (char& c : name) {
    c = text::ascii_lower(c);
  }
  return name == "index" || name == "readme" || name == "home";
}

// Accepts four, two, two and six digits joined by dashes, 17 characters in all, with an optional
// dash and further digits. Only the form is tested: 1234-56-78-901234 passes, and so does the same
// with -2 after it, but not with a bare dash.
bool is_archive_stamp(std::string_view name) {
  if (name.size() < 17) return false;
  for (std::size_t i = 0; i < 17; ++i) {
    bool dash = i == 4 || i == 7 || i == 10;
    if (dash ? name[i] != '-' : !is_digit_char(name[i])) return false;
  }
  if (name.size() == 17) return true;
  if (name[17] != '-' || name.size() == 18) return false;
  return std::all_of(name.begin() + 18, name.end(), is_digit_char);
}

// Strips the archive folder and then a stamp, each only if present, so
// archive/1234-56-78-901234/guide/a and archive/guide/a both give guide/a. A stamp with nothing
// after it is kept, as there is no slash to cut at.
std::string archive_key_of(std::string_view page_id) {
  std::string_view rest = page_id;
  if (rest.starts_with("archive/")) rest.remove_prefix(8);
  auto slash = rest.find('/');
  if (slash != std::string_view::npos && is_archive_stamp(rest.substr(0, slash))) return std::string(rest.substr(slash + 1));
  return std::string(rest);
}

}  // namespace zenip::book
