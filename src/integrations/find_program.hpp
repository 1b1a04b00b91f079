#pragma once
// Finding the outside programs zenip starts (agent tools, herdr, editors): the
// search path first, then the folders these tools usually install into. And the
// settings of the application lookup the editors use.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"

namespace zenip::integrations {

// The folders searched, in order: every entry of PATH; unless ZENIP_PATH_ONLY is set
// (to anything), /opt/homebrew/bin and /usr/local/bin, then, when HOME is set,
// ~/.local/bin, ~/.npm-global/bin and ~/.opencode/bin. Read anew on every call.
std::vector<std::filesystem::path> search_folders();

// The first folder of search_folders() holding `name` as an executable regular file
// (links followed), joined with the name; nothing when none does.
std::optional<std::filesystem::path> agent_search_path(std::string_view name);

// herdr: the configured `herdr.path` (a leading "~/" expanded) when it names a regular
// file, nothing when it names anything else; without a configured path, the search.
std::optional<std::filesystem::path> find_herdr(const std::optional<config::Herdr>& herdr);

struct AppLookup {
  std::filesystem::path icon_folder;
  // From ZENIP_APP_DIRS (split at ":", empty parts dropped); nothing when unset.
  std::optional<std::vector<std::filesystem::path>> app_folders;
};

AppLookup app_lookup(std::filesystem::path icon_folder);

}  // namespace zenip::integrations
