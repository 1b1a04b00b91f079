#pragma once
// The experimental flag every part of waiting sits behind: wait conditions, the
// statuses of conversations and the check-ins on quiet threads.
#include <string_view>

namespace zenip::server {

inline constexpr std::string_view wait_flag_off_message =
    "--until belongs to the experimental feature \"Wait conditions\", which is off; `zenip config set "
    "flags.wait_conditions true` turns it on";

// The flag `wait_conditions`, read from config.toml now.
bool wait_conditions_on();

}  // namespace zenip::server
