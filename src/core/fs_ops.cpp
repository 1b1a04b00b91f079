#include "core/fs_ops.hpp"

#include "core/env.hpp"

namespace zenip::fs {

namespace stdfs = std::filesystem;

bool exists(const Path& path) { return stdfs::exists(path); }
bool exists(const Path& path, std::error_code& error) noexcept { return stdfs::exists(path, error); }
bool is_directory(const Path& path) { return stdfs::is_directory(path); }
bool is_directory(const Path& path, std::error_code& error) noexcept { return stdfs::is_directory(path, error); }
bool is_regular_file(const Path& path) { return stdfs::is_regular_file(path); }
bool is_regular_file(const Path& path, std::error_code& error) noexcept {
  return stdfs::is_regular_file(path, error);
}
bool is_symlink(const Path& path) { return stdfs::is_symlink(path); }
bool is_symlink(const Path& path, std::error_code& error) noexcept { return stdfs::is_symlink(path, error); }
stdfs::file_status status(const Path& path) { return stdfs::status(path); }
stdfs::file_status status(const Path& path, std::error_code& error) noexcept { return stdfs::status(path, error); }
stdfs::file_status symlink_status(const Path& path) { return stdfs::symlink_status(path); }
stdfs::file_status symlink_status(const Path& path, std::error_code& error) noexcept {
  return stdfs::symlink_status(path, error);
}
std::uintmax_t file_size(const Path& path) { return stdfs::file_size(path); }
std::uintmax_t file_size(const Path& path, std::error_code& error) noexcept { return stdfs::file_size(path, error); }
stdfs::file_time_type last_write_time(const Path& path) { return stdfs::last_write_time(path); }
stdfs::file_time_type last_write_time(const Path& path, std::error_code& error) noexcept {
  return stdfs::last_write_time(path, error);
}

Path canonical(const Path& path) { return stdfs::canonical(path); }
Path canonical(const Path& path, std::error_code& error) { return stdfs::canonical(path, error); }
Path weakly_canonical(const Path& path) { return stdfs::weakly_canonical(path); }
Path weakly_canonical(const Path& path, std::error_code& error) { return stdfs::weakly_canonical(path, error); }
Path absolute(const Path& path) { return stdfs::absolute(path); }
Path absolute(const Path& path, std::error_code& error) { return stdfs::absolute(path, error); }
Path read_symlink(const Path& path) { return stdfs::read_symlink(path); }
Path read_symlink(const Path& path, std::error_code& error) { return stdfs::read_symlink(path, error); }
Path current_path() { return stdfs::current_path(); }
Path current_path(std::error_code& error) { return stdfs::current_path(error); }
Path temp_directory_path() { return stdfs::temp_directory_path(); }
Path temp_directory_path(std::error_code& error) { return stdfs::temp_directory_path(error); }

bool create_directories(const Path& path) { return stdfs::create_directories(path); }
bool create_directories(const Path& path, std::error_code& error) { return stdfs::create_directories(path, error); }
bool remove(const Path& path) { return stdfs::remove(path); }
bool remove(const Path& path, std::error_code& error) noexcept { return stdfs::remove(path, error); }
std::uintmax_t remove_all(const Path& path) { return stdfs::remove_all(path); }
std::uintmax_t remove_all(const Path& path, std::error_code& error) { return stdfs::remove_all(path, error); }
void rename(const Path& from, const Path& to) { stdfs::rename(from, to); }
void rename(const Path& from, const Path& to, std::error_code& error) noexcept { stdfs::rename(from, to, error); }
bool copy_file(const Path& from, const Path& to, stdfs::copy_options options) {
  return stdfs::copy_file(from, to, options);
}
bool copy_file(const Path& from, const Path& to, stdfs::copy_options options, std::error_code& error) {
  return stdfs::copy_file(from, to, options, error);
}
void create_symlink(const Path& target, const Path& link) { stdfs::create_symlink(target, link); }
void create_symlink(const Path& target, const Path& link, std::error_code& error) noexcept {
  stdfs::create_symlink(target, link, error);
}

std::vector<Entry> folder_entries(const Path& path, stdfs::directory_options options) {
  std::vector<Entry> entries;
  for (const Entry& entry : stdfs::directory_iterator(path, options)) entries.push_back(entry);
  return entries;
}

std::vector<Entry> folder_entries(const Path& path, stdfs::directory_options options, std::error_code& error) {
  std::vector<Entry> entries;
  stdfs::directory_iterator it(path, options, error);
  for (; !error && it != stdfs::directory_iterator(); it.increment(error)) entries.push_back(*it);
  return entries;
}

std::vector<Entry> folder_entries(const Path& path, std::error_code& error) {
  return folder_entries(path, stdfs::directory_options::none, error);
}

std::vector<Entry> tree_entries(const Path& path, stdfs::directory_options options, std::error_code& error) {
  std::vector<Entry> entries;
  stdfs::recursive_directory_iterator it(path, options, error);
  for (; !error && it != stdfs::recursive_directory_iterator(); it.increment(error)) entries.push_back(*it);
  return entries;
}

int open_file(const Path& path, int flags, unsigned mode) noexcept { return env().open(path.c_str(), flags, mode); }

}  // namespace zenip::fs
