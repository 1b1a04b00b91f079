#pragma once
// Operations of other parts of zenip that a few check steps (and the integration
// switch) call and that live elsewhere: installing the agent skill, the editors'
// application lookup, the Jev client and the Superwhisper recordings folder. Whoever
// runs the checks fills them in and hands them down (a server's features, made with
// the server); a step whose operation is not filled in reports that plainly instead
// of guessing a result.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "integrations/find_program.hpp"

namespace zenip::integrations {

// One agent the skill was written for.
struct SkillInstallRow {
  std::string agent;
  std::filesystem::path path;
  std::string outcome;  // "Installed", "Updated", "Unchanged" or "Modified"
};

struct CheckNeighbours {
  // Writes the agent skill for `count` agents; fails when a file cannot be read or written.
  std::function<std::vector<SkillInstallRow>(std::uint32_t count, bool force)> install_skill;
  // Removes the agent skill's files; fails when one cannot be removed.
  std::function<void()> remove_skill;
  // The names of the JetBrains IDEs the editors' lookup finds installed, in the
  // editors' order.
  std::function<std::vector<std::string>(const integrations::AppLookup& lookup)> installed_ides;
  // Sends a request to the Jev service with the key; gives its answers or fails.
  std::function<json::object(const std::string& key, const json::value& request)> call_jev;
  // Superwhisper's recordings folder; nothing when that integration is off.
  std::function<std::optional<std::filesystem::path>()> superwhisper_recordings_dir;
};

// The message of a step whose operation is not registered.
std::string not_available(std::string_view operation);

}  // namespace zenip::integrations
