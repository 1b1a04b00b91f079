#pragma once
// The home folder of zenip: config.toml, the store, the socket file and the logs.
#include <filesystem>

namespace zenip::settings {

// `ZENIP_HOME` when set, else `.config/zenip` under `HOME`. An empty variable counts
// as not set, so a home folder is never the empty (current) folder. Fails with
// "HOME is not set" when neither names a folder.
std::filesystem::path home_folder();

}  // namespace zenip::settings
