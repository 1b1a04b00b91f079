#pragma once
// The home folder of zenip: config.toml, the store, the socket file and the logs.
// Every program of the system (the console program, the server, the desktop app) finds
// its home by this one rule.
#include <filesystem>
#include <optional>

namespace zenip::settings {

// The home folder when nothing else is said: `.config/zenip` under `HOME`; none when
// HOME is not set or empty.
std::optional<std::filesystem::path> default_home_folder();

// `ZENIP_HOME` when it names a folder: set and not empty. An empty variable counts as
// not set, so a home folder is never the empty (current) folder.
std::optional<std::filesystem::path> named_home_folder();

// named_home_folder(), else the default home folder; none when neither names a
// folder.
std::optional<std::filesystem::path> known_home_folder();

// known_home_folder(), failing with "HOME is not set" when there is none.
std::filesystem::path home_folder();

}  // namespace zenip::settings
