/*
 * Asks the settings on every call and keeps no copy.
 */
#include "server/statuses/wait_flag.hpp"

#include "settings/settings.hpp"

namespace zenip::server {

bool wait_conditions_on() { return settings::flag_enabled("wait_conditions"); }

}  // namespace zenip::server
