#pragma once
// The detection report: the agents, herdr and sandbox found on this computer as the
// JSON that `zenip integration detect` prints and `integration.detect` answers.
#include "core/json.hpp"
#include "settings/detect.hpp"

namespace zenip::integrations {

// Absent values leave their keys out. Fails with "path contains invalid UTF-8
// characters" for a path that is not valid UTF-8.
json::object detection_report(const settings::SetupDetection& setup);

// Loads the settings (falling back to the defaults), detects with the program search
// and the integration switches, and gives the report.
json::object detect_report();

}  // namespace zenip::integrations
