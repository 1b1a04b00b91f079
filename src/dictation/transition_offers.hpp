#pragma once
// What the settings page offers an older installation whose settings transition is
// pending: each feature it used the old way, with the settings to write once that
// integration is set up. Reads config.toml, the environment, the keychain and the
// file system; starts no program; never fails (a check that cannot be made leaves
// its offer out).
#include <vector>

#include "model/dictation/transition.hpp"

namespace zenip::dictation {

std::vector<model::TransitionEntry> transition_offers();

}  // namespace zenip::dictation
