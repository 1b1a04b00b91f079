/*
 * Finds the home folder by trying ZENIP_HOME first and the folder under the user's home second.
 * The optional results pass absence upward, and home_folder alone turns it into an error.
 */
#include "settings/home.hpp"

#include <cstdlib>
#include <utility>

#include "core/error.hpp"
#include "core/home_path.hpp"

namespace zenip::settings {

std::optional<std::filesystem::path> default_home_folder() {
  auto home = home_path::home_folder();
  if (!home) return std::nullopt;
  return *home / ".config" / "zenip";
}

std::optional<std::filesystem::path> named_home_folder() {
  const char* home = std::getenv("ZENIP_HOME");
  // getenv gives null for an unset variable, so the pointer is tested first.
  if (home == nullptr || *home == '\0') return std::nullopt;
  return home;
}

std::optional<std::filesystem::path> known_home_folder() {
  if (auto named = named_home_folder()) return named;
  return default_home_folder();
}

std::filesystem::path home_folder() {
  auto home = known_home_folder();
  if (!home) throw Error("HOME is not set");
  return std::move(*home);
}

}  // namespace zenip::settings
