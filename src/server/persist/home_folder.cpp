#include "server/persist/home_folder.hpp"

#include <sys/stat.h>

#include "client/socket_path.hpp"
#include "core/env.hpp"

namespace zenip::server::persist {

std::filesystem::path ensure_home_dir() {
  std::filesystem::path home = client::ensure_home_dir();
  // Only its owner reads the token and the store, also when the folder was there before.
  os::chmod(home.c_str(), 0700);
  return home;
}

}  // namespace zenip::server::persist
