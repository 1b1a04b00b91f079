#include "desktop/paths.hpp"

#include <cstdlib>
#include <string>

#include "client/socket_path.hpp"
#include "core/fs_ops.hpp"

namespace zenip::desktop {

std::optional<std::filesystem::path> app_home_folder() {
  if (const char* home = std::getenv("ZENIP_HOME"); home != nullptr && *home != '\0') return home;
  for (const char* name : {"HOME", "USERPROFILE"}) {
    if (const char* base = std::getenv(name); base != nullptr && *base != '\0') {
      return std::filesystem::path(base) / ".config" / "zenip";
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> socket_file_path(std::string_view file_name, std::string_view label) {
  std::optional<std::filesystem::path> home = app_home_folder();
  if (!home) return std::nullopt;
  return client::socket_path_for(*home, file_name, std::string(label) + "-");
}

std::filesystem::path default_cli_path() {
  std::error_code error;
  std::filesystem::path self = fs::read_symlink("/proc/self/exe", error);
  if (error || !self.has_parent_path()) return "zenip";
  return self.parent_path() / "zenip";
}

}  // namespace zenip::desktop
