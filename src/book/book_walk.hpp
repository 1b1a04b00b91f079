#pragma once
// Which files and folders make up a book, and a few names read from them: the book
// file with its one diagnostic, the paths the book leaves out, the walk that lists the
// book's folders for the page list, home page names and archive keys. The walk over
// the page files themselves is plugin/page_walk.hpp, whose rules this walk shares.
//
// Nothing here fails: what cannot be read is not listed, and a book file that cannot
// be read gives the defaults.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_file.hpp"
#include "model/shared/diagram.hpp"

namespace zenip::book {

inline constexpr std::string_view archive_folder_name = "archive";
inline constexpr std::string_view templates_folder_name = "templates";

// The book file of a book folder. Not read (the defaults) when the book was not opened
// as a folder, or when the file cannot be read as UTF-8 text; one error diagnostic
// "zenip.toml is not valid and was ignored: ..." and the defaults when it does not read.
BookConfig read_book_config(const std::filesystem::path& book_folder, bool opened_as_folder,
                            std::vector<model::Diagnostic>& diagnostics);

// Whether `path` lies at or below `folder`, compared name by name.
bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder);

// The paths the page walk leaves out: each `ignore` entry joined onto the book folder
// (normalised lexically), then the archive and the templates folder.
std::vector<std::filesystem::path> book_excluded_paths(const std::filesystem::path& book_folder,
                                                       const BookConfig& config);

// Whether a path under the book folder is left out of the book: it has no last name, its
// name is hidden or a build folder's, it holds a plugin manifest, or it lies at or below
// an `ignore` entry, the archive or the templates folder.
bool is_excluded_from_book(const std::filesystem::path& book_folder, const std::filesystem::path& path);

// Appends to `folders` the slash path (relative to the book folder) of every folder below
// `folder` that holds a page at any depth or nothing but hidden entries, each before the
// folders inside it, siblings in byte order. True when `folder` itself so qualifies.
// Links to folders are followed; a folder is walked once, whatever path reaches it.
bool collect_book_folders(const std::filesystem::path& folder, const std::filesystem::path& book_folder,
                          const std::vector<std::filesystem::path>& excluded, std::vector<std::string>& folders);

// One page file found by `walk_book_tree`, with what the walk read of it (links
// followed; none when that failed or was left to the caller).
struct WalkedFile {
  std::filesystem::path path;
  std::optional<struct stat> status;
};

// The most pages one book holds; the walk stops at the next page file.
inline constexpr std::size_t book_page_limit = 20000;

// Whether a walk stopped at a limit: the book's pages, or the folders one walk enters
// (plugin::walk_folder_limit).
struct WalkLimits {
  bool pages_full = false;
  bool folders_full = false;
};

// Whether a walk reads the status of every page file, or only of the entries whose type
// the folder's listing does not tell (links among them), leaving the regular files' to
// the caller, which may read them on several threads.
enum class PageStatus { read, left_to_caller };

// One pass that gives what `plugin::collect_page_files` and `collect_book_folders` give
// for the book folder with the same exclusions: the page files in walk order (with their
// status, see PageStatus) and the book's folders, at most `book_page_limit` pages. Each
// folder is walked once whatever path reaches it; throws cancel::Cancelled when the
// caller has gone.
WalkLimits walk_book_tree(const std::filesystem::path& book_folder, const std::vector<std::filesystem::path>& excluded,
                          std::vector<WalkedFile>& pages, std::vector<std::string>& folders,
                          PageStatus page_status = PageStatus::read);

// The warnings of a walk that stopped at a limit, naming it: "<root> holds more than
// 20000 pages; the book shows the first 20000", and the same for folders.
std::vector<model::Diagnostic> walk_limit_warnings(const std::filesystem::path& root, const WalkLimits& limits);

// Leaves out of a walk's result the page files and folders whose paths are not UTF-8
// text: no answer could name them. Gives a warning for each of the first few, naming it
// with its invalid bytes replaced, and one for how many more there were.
std::vector<model::Diagnostic> leave_out_names_not_utf8(std::vector<std::filesystem::path>& pages,
                                                        std::vector<std::string>& folders);
std::vector<model::Diagnostic> leave_out_names_not_utf8(std::vector<WalkedFile>& pages,
                                                        std::vector<std::string>& folders);

// Whether a page opens its folder: its last segment, ASCII lower-cased, is index, readme
// or home.
bool is_home_page_name(std::string_view page_id);

// Whether a folder name is an archive stamp: 2025-01-02-030405, optionally followed by
// "-" and a number.
bool is_archive_stamp(std::string_view name);

// The id an archived page had: "archive/" and a stamp folder dropped
// (archive/2025-01-02-030405/docs/plan gives docs/plan).
std::string archive_key_of(std::string_view page_id);

}  // namespace zenip::book
