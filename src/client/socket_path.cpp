#include "client/socket_path.hpp"

#include "settings/home.hpp"

namespace zenip::client {

std::filesystem::path socket_path() { return settings::home_folder() / "zenip.sock"; }

}  // namespace zenip::client
