// The endpoint, key and certificates the app's updater uses. A user's zenip_app takes
// only its built-in ones. zenip_app_test, the same app built for the end-to-end tests
// alone, takes them from ZENIP_TEST_UPDATE_ENDPOINT, _PUBKEY and _CA when set, so that
// a test updates the app from its own HTTPS server on loopback; the environment never
// chooses the key of an app a user runs.
#include <cstdlib>

#include "update_config.hpp"

namespace zenip::app_shell {

desktop::UpdaterConfig updater_config() {
  desktop::UpdaterConfig config = desktop::app_updater_config();
#ifdef ZENIP_APP_TEST_UPDATER
  if (const char* endpoint = std::getenv("ZENIP_TEST_UPDATE_ENDPOINT")) config.endpoints = {endpoint};
  if (const char* key = std::getenv("ZENIP_TEST_UPDATE_PUBKEY")) config.pubkey = key;
  if (const char* ca = std::getenv("ZENIP_TEST_UPDATE_CA")) config.ca_file = ca;
#endif
  return config;
}

}  // namespace zenip::app_shell
