/*
 * Works out where the socket files and the server log lie and, as a separate step, creates the
 * folders for them. The path functions only compute: socket_path_for picks the home folder or
 * private_socket_folder by the length of the path. prepare_socket_folder and ensure_home_dir do
 * the creating through make_private_dirs, and only the former also checks who owns the private
 * folder.
 */
#include "client/socket_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "settings/home.hpp"
#include "settings/home_files.hpp"

namespace zenip::client {
namespace {

// Creates `folder` and its missing parents with mode 0700; an existing folder is kept.
void make_private_dirs(const std::filesystem::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return;
  // mkdir makes one level, so parents come first; the root is its own parent, which ends the
  // recursion.
  if (folder.has_parent_path() && folder.parent_path() != folder) make_private_dirs(folder.parent_path());
  // EEXIST is accepted because another process may create the folder after the test above.
  if (os::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw Error("creating " + folder.string(), Error::from_errno(errno));
  }
}

// The private folder must be ours alone: a folder planted by someone else, or one that
// others may write, could hand us their socket file.
void check_private_folder(const std::filesystem::path& folder) {
  struct stat info {};
  // lstat keeps a link to a folder from passing as a folder.
  if (os::lstat(folder.c_str(), &info) != 0) throw Error("reading " + folder.string(), Error::from_errno(errno));
  bool ours = S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  if (!ours) throw Error(folder.string() + " is not a private folder of this user");
}

}  // namespace

std::filesystem::path private_socket_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An unset, empty or relative value falls through to the temporary folder.
  if (runtime != nullptr && *runtime == '/') return runtime;
  std::error_code error;
  std::filesystem::path temp = fs::temp_directory_path(error);
  if (error) temp = "/tmp";
  return temp / ("zenip-" + std::to_string(::geteuid()));
}

std::filesystem::path socket_path_for(const std::filesystem::path& home, std::string_view name,
                                      std::string_view long_prefix) {
  std::filesystem::path path = home / name;
  // Counts bytes of the whole path: with the ten-byte name zenip.sock, a home of 85 bytes gives 96
  // and stays, one of 86 gives 97 and is hashed.
  if (path.native().size() <= socket_path_limit) return path;
  // Depends on the home folder alone, so separate processes with the same home reach the same file
  // name.
  std::string hash = text::fnv1a64_hex(text::from_utf8_lossy(home.native()));
  return private_socket_folder() / (std::string(long_prefix) + hash + ".sock");
}

std::filesystem::path socket_path() {
  return socket_path_for(settings::home_folder(), settings::home_files::socket, "zenip-");
}

std::filesystem::path app_socket_path() {
  return socket_path_for(settings::home_folder(), settings::home_files::app_socket, "zenip-app-");
}

std::filesystem::path server_log_path() { return settings::home_folder() / settings::home_files::server_log; }

void prepare_socket_folder(const std::filesystem::path& socket_file) {
  std::filesystem::path folder = socket_file.parent_path();
  if (folder.empty()) return;  // a relative home folder that is the working folder
  make_private_dirs(folder);
  if (folder == private_socket_folder()) check_private_folder(folder);
}

std::filesystem::path ensure_home_dir() {
  std::filesystem::path home = settings::home_folder();
  if (!home.empty()) make_private_dirs(home);
  return home;
}

}  // namespace zenip::client
