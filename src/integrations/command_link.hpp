#pragma once
// The command link: a symbolic link on the search path (by default
// /usr/local/bin/zenip) to the zenip program inside the desktop app.
#include <filesystem>
#include <string>
#include <variant>

namespace zenip::integrations {

// ZENIP_COMMAND_LINK when set and not empty, else /usr/local/bin/zenip.
std::filesystem::path command_link_path();

namespace link {
struct Linked {
  std::filesystem::path place;
};
struct NoApp {};
struct Taken {
  std::filesystem::path place;
};
struct Denied {
  std::string message;
};
}  // namespace link
using LinkOutcome = std::variant<link::Linked, link::NoApp, link::Taken, link::Denied>;

// What the human is told for an outcome that is not Linked ("" for Linked).
std::string link_outcome_message(const LinkOutcome& outcome);

// Makes or repairs the link to the app's program (`app_cli_path`); falls back to a
// privileged script when the link cannot be made directly. Never fails.
LinkOutcome install_command_link();
// The same with the app's program given (nothing: no app).
LinkOutcome install_command_link_to(const std::optional<std::filesystem::path>& app_program);

// Whether the link's place holds a link into an app bundle's program.
bool command_link_installed();

}  // namespace zenip::integrations
