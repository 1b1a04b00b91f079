#include "settings/home.hpp"

#include <cstdlib>

#include "core/error.hpp"

namespace zenip::settings {

std::filesystem::path home_folder() {
  if (const char* home = std::getenv("ZENIP_HOME"); home != nullptr && *home != '\0') return home;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') throw Error("HOME is not set");
  return std::filesystem::path(home) / ".config" / "zenip";
}

}  // namespace zenip::settings
