#pragma once
// The file system's questions and plain operations for the rest of the system: the
// std::filesystem calls of the same names and signatures (the throwing form, failing
// with std::filesystem::filesystem_error, and the error_code form), made here on the
// Env in use (core/env.hpp) so that nothing outside src/core touches the disk but
// through it, and a test's disk refuses them as it refuses the rest. Folder listings
// come whole, as entries with the status the listing read.
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/fs.hpp"

namespace zenip::fs {

using Path = std::filesystem::path;

// One entry of a folder listing: its path and the status read while listing (the
// entry's own, a link not followed, and what a link leads to), so asking about it
// reaches the disk no more.
class Entry {
 public:
  Entry() = default;
  Entry(Path path, std::filesystem::file_status own, std::filesystem::file_status followed, std::uintmax_t size,
        std::filesystem::file_time_type written)
      : path_(std::move(path)), own_(own), followed_(followed), size_(size), written_(written) {}

  const Path& path() const noexcept { return path_; }
  operator const Path&() const noexcept { return path_; }
  std::filesystem::file_status symlink_status() const noexcept { return own_; }
  std::filesystem::file_status status() const noexcept { return followed_; }
  bool exists() const noexcept { return std::filesystem::exists(followed_); }
  bool is_directory() const noexcept { return std::filesystem::is_directory(followed_); }
  bool is_regular_file() const noexcept { return std::filesystem::is_regular_file(followed_); }
  bool is_symlink() const noexcept { return std::filesystem::is_symlink(own_); }
  // Of what the entry leads to.
  std::uintmax_t file_size() const noexcept { return size_; }
  std::filesystem::file_time_type last_write_time() const noexcept { return written_; }
  // The forms that take an error, as directory_entry has: never failing, as the
  // status was read with the listing.
  bool exists(std::error_code& error) const noexcept { return (error.clear(), exists()); }
  bool is_directory(std::error_code& error) const noexcept { return (error.clear(), is_directory()); }
  bool is_regular_file(std::error_code& error) const noexcept { return (error.clear(), is_regular_file()); }
  bool is_symlink(std::error_code& error) const noexcept { return (error.clear(), is_symlink()); }
  std::filesystem::file_status status(std::error_code& error) const noexcept { return (error.clear(), status()); }
  std::filesystem::file_status symlink_status(std::error_code& error) const noexcept {
    return (error.clear(), symlink_status());
  }
  std::uintmax_t file_size(std::error_code& error) const noexcept { return (error.clear(), file_size()); }
  std::filesystem::file_time_type last_write_time(std::error_code& error) const noexcept {
    return (error.clear(), last_write_time());
  }

 private:
  Path path_;
  std::filesystem::file_status own_;
  std::filesystem::file_status followed_;
  std::uintmax_t size_ = 0;
  std::filesystem::file_time_type written_{};
};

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

// Opens `path` as ::open does, through the Env in use: the descriptor, or none with
// errno set.
OwnedFd open_file(const Path& path, int flags, unsigned mode = 0) noexcept;

// The questions std::filesystem answers about a status already read (no disk reached).
inline bool exists(std::filesystem::file_status status) noexcept { return std::filesystem::exists(status); }
inline bool is_directory(std::filesystem::file_status status) noexcept { return std::filesystem::is_directory(status); }
inline bool is_regular_file(std::filesystem::file_status status) noexcept {
  return std::filesystem::is_regular_file(status);
}
inline bool is_symlink(std::filesystem::file_status status) noexcept { return std::filesystem::is_symlink(status); }

}  // namespace zenip::fs
