#pragma once
// The updater's endpoint, key and certificates (update_config.cpp).
#include "desktop/updater.hpp"

namespace zenip::app_shell {

desktop::UpdaterConfig updater_config();

}  // namespace zenip::app_shell
