/*
 * Decides from what now stands at the link's place whether to leave it, replace it or refuse, and
 * reports the result as a LinkOutcome. Just a free place or a link into an app bundle gets a new
 * link; other files and foreign links are kept. When the link cannot be made, the refused
 * administrator step supplies the message for Denied.
 */
#include "integrations/command_link.hpp"

#include <cstdlib>
#include <optional>

#include "app_client/client.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"

namespace zenip::integrations {
namespace {

// Gives the target as stored in the link, without following it. Nothing at the place, an ordinary
// file and a read error all give none.
std::optional<std::filesystem::path> read_link(const std::filesystem::path& place) {
  std::error_code error;
  std::filesystem::path target = fs::read_symlink(place, error);
  if (error) return std::nullopt;
  return target;
}

// Creates the link directly: parent folders, the old link out, the new link in.
bool make_link(const std::filesystem::path& place, const std::filesystem::path& program) {
  std::error_code error;
  if (place.has_parent_path()) fs::create_directories(place.parent_path(), error);
  if (error) return false;
  // Removes a link only. An ordinary file stays, and create_symlink then fails because the place
  // is in use.
  if (read_link(place)) fs::remove(place, error);
  if (error) return false;
  fs::create_symlink(program, place, error);
  return !error;
}

// The link where only an administrator may write: refused, as nothing here takes
// those rights (app_client::refuse_administrator_step).
LinkOutcome make_link_as_administrator(const std::filesystem::path& place, const std::filesystem::path& program) {
  try {
    app_client::refuse_administrator_step("ln -sfn " + program.string() + " " + place.string());
  } catch (const Error& error) {
    return link::Denied{error.message()};
  }
}

}  // namespace

std::filesystem::path command_link_path() {
  if (const char* place = std::getenv("ZENIP_COMMAND_LINK"); place != nullptr && *place != '\0') return place;
  return "/usr/local/bin/zenip";
}

std::string link_outcome_message(const LinkOutcome& outcome) {
  if (std::holds_alternative<link::NoApp>(outcome)) {
    return "no zenip desktop app was found; a zenip installed on its own is on the search path already";
  }
  if (const auto* taken = std::get_if<link::Taken>(&outcome)) {
    return taken->place.string() + " is taken by a file that is not a link to the zenip app";
  }
  if (const auto* denied = std::get_if<link::Denied>(&outcome)) return "the link was not made: " + denied->message;
  return "";
}

LinkOutcome install_command_link() { return install_command_link_to(app_client::app_cli_path()); }

LinkOutcome install_command_link_to(const std::optional<std::filesystem::path>& app_program) {
  if (!app_program) return link::NoApp{};
  const std::filesystem::path place = command_link_path();
  if (auto target = read_link(place)) {
    // The paths are compared as written. A link to another app bundle, for example after the app
    // was moved, passes the next test and is replaced.
    if (*target == *app_program) return link::Linked{place};
    if (!app_client::app_binary_in_bundle(*target)) return link::Taken{place};
  } else {
    std::error_code error;
    // symlink_status looks at the place itself. If it cannot be examined, exists gives false and
    // make_link is left to find out.
    if (fs::exists(fs::symlink_status(place, error))) return link::Taken{place};
  }
  if (make_link(place, *app_program)) return link::Linked{place};
  return make_link_as_administrator(place, *app_program);
}

bool command_link_installed() {
  auto target = read_link(command_link_path());
  return target && app_client::app_binary_in_bundle(*target);
}

}  // namespace zenip::integrations
