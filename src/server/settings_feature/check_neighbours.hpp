#pragma once
// What a server's integration checks and switch call in other parts of zenip: the
// agent skill's installer (the skill is installed and removed from the settings'
// integration switch as well) and the editors' lookup of the installed IDEs. The Jev
// client and the Superwhisper folder are not filled in: their steps say they are not
// available.
#include "integrations/neighbours.hpp"

namespace zenip::server {

integrations::CheckNeighbours server_check_neighbours();

}  // namespace zenip::server
