#pragma once
// Where the files that the server and the command line share lie: the socket file
// zenip.sock (the server's loopback port and token), the desktop app's app.sock and
// the background server's log zenip-server.log, all in the home folder.
//
// A socket file path longer than 96 bytes is kept short instead: the file is named
// after the FNV-1a 64 hash of the home folder's text and lies in a folder only this
// user can reach ($XDG_RUNTIME_DIR, else zenip-<uid> in the temporary folder, mode
// 0700), never loose in the shared temporary folder where another user could plant
// one. Nothing is cached: every call reads the environment afresh.
#include <filesystem>
#include <string_view>

namespace zenip::client {

// The longest socket file path, in bytes, kept in the home folder.
inline constexpr std::size_t socket_path_limit = 96;

// zenip.sock in the home folder, or zenip-<hash>.sock in the private folder. Creates
// nothing. Fails like settings::home_folder ("HOME is not set").
std::filesystem::path socket_path();
// app.sock in the home folder, or zenip-app-<hash>.sock in the private folder.
std::filesystem::path app_socket_path();
// zenip-server.log in the home folder; no length rule.
std::filesystem::path server_log_path();

// The rule both socket paths follow, for a given home folder: `name` in `home` when the
// path is at most 96 bytes, else `long_prefix` + 16 hex digits + ".sock" in
// private_socket_folder().
std::filesystem::path socket_path_for(const std::filesystem::path& home, std::string_view name,
                                      std::string_view long_prefix);

// The folder of long-path socket files: $XDG_RUNTIME_DIR when it names an absolute
// folder, else zenip-<uid> in the system's temporary folder. Creates nothing.
std::filesystem::path private_socket_folder();

// Makes sure the folder that holds `socket_file` is fit to hold it: the home folder is
// created (mode 0700) when missing; the private folder too, and then it must be a real
// folder (not a link) owned by this user that nobody else can write. Fails with
// "creating <folder>: ..." or "<folder> is not a private folder of this user". Run by
// whoever writes a socket file, before writing.
void prepare_socket_folder(const std::filesystem::path& socket_file);

// The home folder, created with its missing parents (new folders get mode 0700).
// Fails like settings::home_folder, or with "creating <home>: ...".
std::filesystem::path ensure_home_dir();

}  // namespace zenip::client
