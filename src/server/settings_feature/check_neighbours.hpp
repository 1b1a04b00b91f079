#pragma once
// What a server's integration checks and switch call in other parts of zenip: the
// agent skill's installer (the skill is installed and removed from the settings'
// integration switch as well), the editors' lookup of the installed IDEs, the Jev
// client and dictation's reading of the Superwhisper recordings folder.
#include "integrations/neighbours.hpp"

namespace zenip::server {

integrations::CheckNeighbours server_check_neighbours();

}  // namespace zenip::server
