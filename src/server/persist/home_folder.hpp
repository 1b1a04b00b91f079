#pragma once
// The server's home folder, where the store, the token and the server's own files lie.
#include <filesystem>

namespace zenip::server::persist {

// The home folder, created with its parents and kept at mode 0700.
std::filesystem::path ensure_home_dir();

}  // namespace zenip::server::persist
