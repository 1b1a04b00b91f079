#pragma once
// The archive of a book: the folder `archive` in its root, one folder per archiving
// step named by the local time of the step ("2025-05-01-101500", then "-2", "-3" when
// taken), each archived file keeping its path relative to the root below it.
#include <ctime>
#include <filesystem>
#include <string>

namespace zenip::book {

// The stamp of a moment in local time: "%Y-%m-%d-%H%M%S".
std::string archive_stamp(std::time_t moment);

// The folder for one archiving step: <root>/archive/<stamp>, or with "-2", "-3", ...
// the first that does not exist. Creates nothing.
std::filesystem::path archive_file_name(const std::filesystem::path& root, std::string_view stamp);

// Where an archived file goes back to: its path below <root>/archive without a leading
// stamp folder, joined to the root. A file outside the archive keeps its path.
std::filesystem::path restore_place_of_archived_file(const std::filesystem::path& root,
                                                     const std::filesystem::path& file);

// After a file left `path`: removes the folders it left empty, from its folder upward,
// only while they lie inside <root>/archive (that folder itself included, where the
// walk ends). A folder that cannot be listed or holds anything stops the walk. Outside
// the book's archive nothing is touched, whatever the folders are called. Never fails.
void prune_archive_folders(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace zenip::book
