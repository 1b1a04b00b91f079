/*
 * Builds the records that describe a book's folders, both those in the book and the archived ones,
 * from page lists, sorted entries and the book file's settings. Live and archived folders take
 * their titles and page counts from the same helpers, so both follow the same rules. The place of
 * a live folder among the pages comes from a binary search, which needs the page entries already
 * sorted and the positions map to index that same order. Two further functions pick out a page's
 * own properties and list the files a book uses from outside its folder.
 */
#include "book/book_folders.hpp"

#include <algorithm>

#include "book/book_paths.hpp"
#include "book/book_read.hpp"
#include "book/book_walk.hpp"
#include "markdown/front_matter.hpp"
#include "core/text.hpp"
#include "plugin/page_walk.hpp"
#include "render/page_paths.hpp"

namespace zenip::book {

namespace {

// The "/" added to the folder makes the match end at a whole name: "notes" counts "notes/a" and
// "notes/b/c", but not "notes-old/a". Pages in deeper folders are included.
template <class Pages>  // the book's pages, or its archived ones
std::uint64_t count_pages_under(const Pages& pages, std::string_view folder) {
  std::string prefix = std::string(folder) + "/";
  return static_cast<std::uint64_t>(
      std::count_if(pages.begin(), pages.end(), [&](const Page& p) { return p.id.starts_with(prefix); }));
}

std::string_view trim_slashes(std::string_view text) {
  while (text.starts_with('/')) text.remove_prefix(1);
  while (text.ends_with('/')) text.remove_suffix(1);
  return text;
}

// The first match wins, in the order of the properties in the config. A target also covers the
// folders below it: "/projects/" is trimmed to "projects" and fills "projects/work", but not
// "projects2".
std::optional<std::string> filled_by_property(std::string_view folder, const BookConfig& config) {
  for (const auto& property : config.properties) {
    for (const auto& [value, target] : property.file_into) {
      std::string_view trimmed = trim_slashes(target);
      if (folder == trimmed || (folder.starts_with(trimmed) && folder.size() > trimmed.size() &&
                                folder[trimmed.size()] == '/'))
        return property.name;
    }
  }
  return std::nullopt;
}

// The key a marker file names. The file is the repository's content, not ours alone: a
// key that is absolute or has an empty, "." or ".." name would lead out of the book or
// nowhere, and counts as no marker.
std::optional<std::string> marker_key(std::string_view text) {
  std::string_view key = text::trim(text);
  if (key.starts_with('/')) return std::nullopt;
  while (key.ends_with('/')) key.remove_suffix(1);
  if (key.empty()) return std::nullopt;
  std::size_t start = 0;
  // When no slash is left, min turns npos into the key's length, so the last name is checked like
  // the others. For "a/b" start goes 0, 2, 4, and 4 is past the length of 3, which ends the loop.
  while (start <= key.size()) {
    const auto slash = std::min(key.find('/', start), key.size());
    const auto part = key.substr(start, slash - start);
    // A backslash is refused as well, since it separates names on Windows and could hide a ".."
    // inside one part.
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return std::nullopt;
    start = slash + 1;
  }
  return std::string(key);
}

}  // namespace

std::string folder_title(std::string_view key, const BookConfig& config) {
  auto entry = std::find_if(config.sections.begin(), config.sections.end(),
                            [&](const SectionConfig& s) { return s.id == key; });
  // An entry without a title counts as no entry here. The title is then made from the last name of
  // the key, so "a/b" uses "b".
  if (entry != config.sections.end() && entry->title) return *entry->title;
  auto slash = key.rfind('/');
  return page_title_from_file_name(slash == std::string_view::npos ? key : key.substr(slash + 1));
}

std::vector<BookSection> build_book_sections(const std::vector<SortableEntry>& folders,
                                             const std::vector<SortableEntry>& page_entries,
                                             const model::PageList& pages,
                                             const std::unordered_map<std::string, std::size_t>& positions,
                                             const BookConfig& config) {
  std::vector<BookSection> sections;
  sections.reserve(folders.size());
  for (const auto& folder : folders) {
    // Finds how many page entries sort before the folder. The entries must be sorted by
    // compare_order_key_paths, or the binary search gives a meaningless place.
    auto first_not_less = std::partition_point(page_entries.begin(), page_entries.end(), [&](const SortableEntry& e) {
      return compare_order_key_paths(e, folder) < 0;
    });
    auto position = static_cast<std::size_t>(first_not_less - page_entries.begin());
    BookSection section;
    section.id = folder.text;
    section.title = folder_title(folder.text, config);
    if (auto slash = folder.text.rfind('/'); slash != std::string::npos) section.parent = folder.text.substr(0, slash);
    section.pages = count_pages_under(pages, folder.text);
    // The folder stands before the first page without a parent whose position is not less than its
    // own. With entries a, c, e and a folder that sorts as d, the position is 2, so a (0) and c
    // (1) are passed and before becomes e. It stays unset when no such page follows, and pages
    // missing from positions are passed over.
    for (const auto& page : pages) {
      if (page.parent) continue;
      auto at = positions.find(page.id);
      if (at != positions.end() && at->second >= position) {
        section.before = page.id;
        break;
      }
    }
    section.filled_by = filled_by_property(folder.text, config);
    sections.push_back(std::move(section));
  }
  return sections;
}

std::vector<ArchivedFolder> collect_archived_folders(const std::vector<std::filesystem::path>& entries,
                                                     const std::filesystem::path& book_folder, const BookConfig& config,
                                                     const std::vector<Page>& archived) {
  std::vector<ArchivedFolder> out;
  for (const auto& entry : entries) {
    // An entry whose marker cannot be read, or names no usable key, is left out without an error.
    auto marker = read_text_file(entry / folder_marker_name);
    if (!marker) continue;
    auto key = marker_key(*marker);
    if (!key) continue;
    ArchivedFolder folder;
    // The id has to be set before the pages are counted, because the count compares it with the
    // ids of the archived pages. The title uses the key instead, since the book file knows the
    // folder by its original place.
    folder.id = render::relative_slash_path(entry / *key, book_folder);
    folder.folder = *key;
    folder.title = folder_title(*key, config);
    folder.pages = count_pages_under(archived, folder.id);
    out.push_back(std::move(folder));
  }
  return out;
}

std::vector<model::PropertyEntry> page_properties_of(
    const std::vector<std::pair<std::string, model::PropertyValue>>& entries) {
  std::vector<model::PropertyEntry> out;
  for (const auto& [key, value] : entries) {
    if (!markdown::is_reserved_front_matter_key(key)) out.push_back({key, value});
  }
  return out;
}

std::vector<std::filesystem::path> outside_book_files(const std::filesystem::path& book_folder,
                                                      const std::vector<LinkedPage>& linked,
                                                      const std::vector<std::filesystem::path>& plugin_dirs,
                                                      const std::vector<ResourceConfig>& resources) {
  std::vector<std::filesystem::path> files;
  auto add = [&](std::filesystem::path path) {
    // Paths inside the book folder are dropped here for all three sources. Duplicates are not
    // removed, so a file named twice is listed twice.
    if (!path_within(path, book_folder)) files.push_back(std::move(path));
  };
  for (const auto& page : linked) add(page.target);
  for (const auto& dir : plugin_dirs) add(dir / plugin::plugin_manifest_name);
  for (const auto& resource : resources) {
    // An absolute resource path replaces the book folder when joined with "/", so both kinds of
    // path work. The path is normalized first, so that ".." parts are resolved before the test in
    // add.
    if (resource.path) add(normalize_lexically(book_folder / *resource.path));
  }
  return files;
}

}  // namespace zenip::book
