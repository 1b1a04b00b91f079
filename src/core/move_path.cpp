#include "core/move_path.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"

namespace zenip::fs {
namespace {

[[noreturn]] void fail_move(const std::string& context, int error_number) {
  throw Error(context, Error::from_errno(error_number));
}

[[noreturn]] void taken(const std::filesystem::path& to) { throw Error(to.string() + " exists already"); }

std::filesystem::path folder_of_entry(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path().lexically_normal() : std::filesystem::path(".");
}

bool entry_exists(const std::filesystem::path& path) {
  struct stat status {};
  return env().lstat(path.c_str(), &status) == 0;
}

}  // namespace

void move_file_by_copy(const std::filesystem::path& from, const std::filesystem::path& to) {
  const std::string context = "cannot move " + from.string() + " to " + to.string();
  struct stat status {};
  if (env().stat(from.c_str(), &status) != 0) fail_move(context, errno);
  if (S_ISDIR(status.st_mode)) fail_move(context, EXDEV);
  const std::string bytes = with_context(context, [&] { return read_file(from); });
  const bool created =
      with_context(context, [&] { return create_new_file(to, bytes, status.st_mode & 07777); });
  if (!created) taken(to);
  if (env().unlink(from.c_str()) != 0) fail_move("cannot remove " + from.string(), errno);
}

void move_path(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (entry_exists(to)) taken(to);
  if (to.has_parent_path()) {
    // The folders to make, the innermost first: each is kept only once its parent is
    // flushed, and the move's own flush reaches only the innermost.
    std::vector<std::filesystem::path> missing;
    for (auto folder = to.parent_path(); folder.has_relative_path() && !entry_exists(folder);
         folder = folder.parent_path()) {
      missing.push_back(folder);
    }
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    if (error) fail_move("cannot make " + to.parent_path().string(), error.value());
    for (const auto& made : missing) flush_folder_of(made);
  }
  const int error_number = rename_no_replace(from, to);
  if (error_number == EEXIST) taken(to);
  if (error_number != 0 && error_number != EXDEV) {
    fail_move("cannot move " + from.string() + " to " + to.string(), error_number);
  }
  if (error_number == EXDEV) move_file_by_copy(from, to);
  // Done only once both folders keep it: a move told as done that a power cut undid
  // would leave the state naming the new place of a page that lies in the old one.
  flush_folder_of(to);
  if (folder_of_entry(from) != folder_of_entry(to)) flush_folder_of(from);
}

}  // namespace zenip::fs
