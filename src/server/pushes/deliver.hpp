#pragma once
// Delivering a push: the last step of every push. The entries one agent of one session
// is to hear of are filtered by its channel, held back while it waits on a dialog (a
// permission request, a herdr status "blocked", a restart under way), written into one
// text, and typed into its pane as one prompt with `herdr agent prompt <pane> <text>`.
// The outcome is counted on its channel: three failures in a row, or a pane herdr says
// is gone, end the agent's membership. Blocks on herdr: call it from the blocking pool.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/shared/agent.hpp"
#include "model/agents/collaborator.hpp"
#include "server/pushes/push_entry.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pushes {

// What a push does when herdr cannot be run (off, or its program missing): the human's
// pushes wait for it (pushes/herdr_waits.hpp); a push whose sender is told the outcome
// (`agent.forward`) fails with "<program> could not be started: ..." and counts as a
// failure on the channel.
enum class WhenHerdrCannotRun { wait, fail };

// The dialog check comes before the pane's lock: a push to an agent whose pane the
// agent control is driving is held back at once, not after the keys are sent.
PushOutcome deliver_push(ServerState& state, std::string_view name, std::string_view session_id,
                         std::vector<PushEntry> entries, WhenHerdrCannotRun herdr_off = WhenHerdrCannotRun::wait);

// Puts the entries into the state's held pushes, with the log line that says so.
void hold_back_push(ServerState& state, std::string_view session_id, std::string_view name,
                    std::vector<PushEntry> entries);

// A permission request waits for the human, herdr says "blocked" (exactly), or the
// server is driving its pane.
bool waits_on_dialog(const model::Collaborator& agent);

struct SkillNotice {
  std::optional<std::string> notice;
  std::optional<std::string> skill;
  bool briefing = false;
};

// The installed skill is (its SKILL.md, its version); a version the channel has not
// seen gives the notice and a briefing again.
SkillNotice skill_changed_notice(const model::Notifier& channel,
                                 const std::optional<std::pair<std::string, std::string>>& installed);

}  // namespace zenip::server::pushes
