#pragma once
// Where the desktop app finds its files: the socket files of the server (zenip.sock)
// and of the app's own channel (app.sock) in the home folder (the console program's,
// settings::known_home_folder()), and the console program beside the app. The app
// meets `zenip` at the very files it uses, so the rules are the console program's own
// (client/socket_path.hpp): a long home folder moves the socket files into the private
// per-user folder, never loose into /tmp.
#include <filesystem>
#include <optional>
#include <string_view>

#include "settings/home_files.hpp"

namespace zenip::desktop {

// `file_name` in the home folder, or "<label>-<hash>.sock" in the private socket
// folder when that path is longer than 96 bytes; none without a home folder.
std::optional<std::filesystem::path> socket_file_path(std::string_view file_name, std::string_view label);
inline std::optional<std::filesystem::path> server_socket_path() {
  return socket_file_path(settings::home_files::socket, "zenip");
}
inline std::optional<std::filesystem::path> channel_socket_path() {
  return socket_file_path(settings::home_files::app_socket, "zenip-app");
}

// `zenip` in the folder of the running program, or the bare name "zenip" (found on
// PATH) when the program's own path cannot be had.
std::filesystem::path default_cli_path();

}  // namespace zenip::desktop
