#pragma once
// The detection report: the agents, herdr and sandbox found on this computer, as
// `zenip integration detect` prints it and `integration.detect` answers it.
#include "model/settings/integration_results.hpp"
#include "settings/detect.hpp"

namespace zenip::integrations {

// Absent values leave their keys out. Fails with "path contains invalid UTF-8
// characters" for a path that is not valid UTF-8.
model::SetupReport detection_report(const settings::SetupDetection& setup);

// Loads the settings (falling back to the defaults), detects with the program search
// and the integration switches, and gives the report.
model::SetupReport detect_report();

}  // namespace zenip::integrations
