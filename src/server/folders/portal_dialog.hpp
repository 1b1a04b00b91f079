#pragma once
// The XDG desktop portal's folder chooser (org.freedesktop.portal.FileChooser, OpenFile
// with "directory"), for a Linux session whose bus offers it. The request lives as long
// as the connection that made it (the portal closes the requests of a caller that
// leaves), so the call and the wait for its answer share one connection of our own.
#include <string>
#include <string_view>

namespace zenip::server::api {

struct PortalChoice {
  enum class Outcome { absent, chosen, cancelled };
  Outcome outcome = Outcome::absent;
  std::string folder;  // when chosen
};

// absent: no session bus, no portal on it, or a portal that refuses the call: another
// dialog may serve. Blocking until the human answers the dialog.
PortalChoice choose_folder_with_portal(std::string_view prompt);

}  // namespace zenip::server::api
