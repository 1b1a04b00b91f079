#pragma once
// The folders of a book as its outline lists them: `sections`, one per folder of the
// book with its title, page count and place among the pages, and `archived_folders`,
// one per folder the human archived, read back through the marker file ".zenip-folder"
// in the archive's stamp folders. Also the small lists the loader gathers on the same
// pass: a page's properties and the book's files outside its folder.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "book/book_file.hpp"
#include "book/linked_pages.hpp"
#include "book/page_order.hpp"
#include "book/records.hpp"

namespace zenip::book {

// The marker file in an archived folder's stamp folder; it holds the folder's old key.
inline constexpr std::string_view folder_marker_name = ".zenip-folder";

// The title of a folder: the first `[[sections]]` entry with that id and a title, else
// the title made from its last name.
std::string folder_title(std::string_view key, const BookConfig& config);

// One section per sorted folder entry: its title, parent, the pages under it, the page
// it stands in front of (`before`) and the property that files pages into it.
// `page_entries` are the sorted page entries, `positions` each page id's index among
// them, `pages` the book's pages in book order.
std::vector<BookSection> build_book_sections(const std::vector<SortableEntry>& folders,
                                             const std::vector<SortableEntry>& page_entries,
                                             const model::PageList& pages,
                                             const std::unordered_map<std::string, std::size_t>& positions,
                                             const BookConfig& config);

// One archived folder per entry of the archive folder (sorted by path) whose marker file
// names a key; `archived` are the archived pages it counts.
std::vector<ArchivedFolder> collect_archived_folders(const std::vector<std::filesystem::path>& entries,
                                                     const std::filesystem::path& book_folder, const BookConfig& config,
                                                     const std::vector<Page>& archived);

// A page's properties: the front matter pairs whose keys are not reserved, in order.
std::vector<model::PropertyEntry> page_properties_of(
    const std::vector<std::pair<std::string, model::PropertyValue>>& entries);

// The book's files outside its folder that it is built from: the linked pages' targets,
// each plugin folder's manifest, each resource's local file (normalised), in that order,
// each only when it does not lie under the book folder.
std::vector<std::filesystem::path> outside_book_files(const std::filesystem::path& book_folder,
                                                      const std::vector<LinkedPage>& linked,
                                                      const std::vector<std::filesystem::path>& plugin_dirs,
                                                      const std::vector<ResourceConfig>& resources);

}  // namespace zenip::book
