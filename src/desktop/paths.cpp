/*
 * Works out the socket files' paths from the home folder and the console program's path from the
 * running executable.
 */
#include "desktop/paths.hpp"

#include <string>

#include "client/socket_path.hpp"
#include "core/fs_ops.hpp"
#include "settings/home.hpp"

namespace zenip::desktop {

std::optional<std::filesystem::path> socket_file_path(std::string_view file_name, std::string_view label) {
  std::optional<std::filesystem::path> home = settings::known_home_folder();
  if (!home) return std::nullopt;
  return client::socket_path_for(*home, file_name, std::string(label) + "-");
}

std::filesystem::path default_cli_path() {
  std::error_code error;
  // This link names the running executable itself, so the result depends neither on the working
  // folder nor on argv[0].
  std::filesystem::path self = fs::read_symlink("/proc/self/exe", error);
  if (error || !self.has_parent_path()) return "zenip";
  return self.parent_path() / "zenip";
}

}  // namespace zenip::desktop
