#pragma once
// Where the running server publishes its loopback port and token: zenip.sock in the
// home folder.
#include <filesystem>

namespace zenip::client {

// Fails like settings::home_folder ("HOME is not set").
std::filesystem::path socket_path();

}  // namespace zenip::client
