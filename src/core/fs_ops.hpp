#pragma once
// The file system's questions and plain operations for the rest of the system: the
// std::filesystem calls of the same names and signatures (the throwing form and the
// error_code form), kept here so that nothing outside src/core touches the disk but
// through this layer and fs.hpp. Folder listings come whole, as entries with the
// status the listing read.
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zenip::fs {

using Path = std::filesystem::path;
using Entry = std::filesystem::directory_entry;

bool exists(const Path& path);
bool exists(const Path& path, std::error_code& error) noexcept;
bool is_directory(const Path& path);
bool is_directory(const Path& path, std::error_code& error) noexcept;
bool is_regular_file(const Path& path);
bool is_regular_file(const Path& path, std::error_code& error) noexcept;
bool is_symlink(const Path& path);
bool is_symlink(const Path& path, std::error_code& error) noexcept;
std::filesystem::file_status status(const Path& path);
std::filesystem::file_status status(const Path& path, std::error_code& error) noexcept;
std::filesystem::file_status symlink_status(const Path& path);
std::filesystem::file_status symlink_status(const Path& path, std::error_code& error) noexcept;
std::uintmax_t file_size(const Path& path);
std::uintmax_t file_size(const Path& path, std::error_code& error) noexcept;
std::filesystem::file_time_type last_write_time(const Path& path);
std::filesystem::file_time_type last_write_time(const Path& path, std::error_code& error) noexcept;

Path canonical(const Path& path);
Path canonical(const Path& path, std::error_code& error);
Path weakly_canonical(const Path& path);
Path weakly_canonical(const Path& path, std::error_code& error);
Path absolute(const Path& path);
Path absolute(const Path& path, std::error_code& error);
Path read_symlink(const Path& path);
Path read_symlink(const Path& path, std::error_code& error);
Path current_path();
Path current_path(std::error_code& error);
Path temp_directory_path();
Path temp_directory_path(std::error_code& error);

bool create_directories(const Path& path);
bool create_directories(const Path& path, std::error_code& error);
bool remove(const Path& path);
bool remove(const Path& path, std::error_code& error) noexcept;
std::uintmax_t remove_all(const Path& path);
std::uintmax_t remove_all(const Path& path, std::error_code& error);
void rename(const Path& from, const Path& to);
void rename(const Path& from, const Path& to, std::error_code& error) noexcept;
bool copy_file(const Path& from, const Path& to, std::filesystem::copy_options options = {});
bool copy_file(const Path& from, const Path& to, std::filesystem::copy_options options, std::error_code& error);
void create_symlink(const Path& target, const Path& link);
void create_symlink(const Path& target, const Path& link, std::error_code& error) noexcept;

// The entries of the folder `path` (its direct children, in the order the system
// lists them). The throwing form fails as directory_iterator does; the other leaves
// `error` set and answers what it read before the failure.
std::vector<Entry> folder_entries(const Path& path,
                                  std::filesystem::directory_options options = std::filesystem::directory_options::none);
std::vector<Entry> folder_entries(const Path& path, std::filesystem::directory_options options,
                                  std::error_code& error);
std::vector<Entry> folder_entries(const Path& path, std::error_code& error);
// Every entry under the folder `path`, depth first, as recursive_directory_iterator
// walks them.
std::vector<Entry> tree_entries(const Path& path, std::filesystem::directory_options options, std::error_code& error);

// The questions above put to a status already read (no call to the system): so code
// that reads a status once asks it here as it asks of a path.
inline bool exists(std::filesystem::file_status status) noexcept { return std::filesystem::exists(status); }
inline bool is_directory(std::filesystem::file_status status) noexcept { return std::filesystem::is_directory(status); }
inline bool is_regular_file(std::filesystem::file_status status) noexcept {
  return std::filesystem::is_regular_file(status);
}
inline bool is_symlink(std::filesystem::file_status status) noexcept { return std::filesystem::is_symlink(status); }

// Opens `path` as open(2) does, through the Env in use: the descriptor, or -1 with
// errno set. For readers and lock files that need flags of their own; whole files are
// written through fs.hpp's writers instead.
int open_file(const Path& path, int flags, unsigned mode = 0) noexcept;

}  // namespace zenip::fs
