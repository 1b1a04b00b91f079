/*
 * Runs the server's periodic work in one loop: a tick, a pause of notifier_period, and an end once
 * the shutdown signal wakes it. Each tick runs through run_blocking, because its steps call herdr
 * and read files and would otherwise hold up other tasks. The loop awaits a tick before starting
 * the next, so ticks never overlap and NotifierTicks, which carries the tick count and the missed
 * panes from one to the next, needs no lock. Most steps act on the shared server state, and the
 * pane states are refreshed first for the steps that depend on them.
 */
#include "server/notify/notifier.hpp"

#include <algorithm>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "agent/herdr.hpp"
#include "core/error.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "server/agent_feature/agent_hooks.hpp"
#include "server/agent_feature/agent_register.hpp"
#include "server/agent_feature/agent_settings.hpp"
#include "server/async/runtime.hpp"
#include "server/control/agent_control.hpp"
#include "server/control/capabilities.hpp"
#include "server/control/observed_settings.hpp"
#include "server/features.hpp"
#include "server/herdr/herdr_run.hpp"
#include "server/notify/pane_status.hpp"
#include "server/notify/context_left.hpp"
#include "server/permissions/expiry.hpp"
#include "server/progress_feature/progress_runs.hpp"
#include "server/queues/queue_tick.hpp"
#include "server/pushes/deliver.hpp"
#include "server/pushes/herdr_waits.hpp"
#include "server/pushes/push_state.hpp"
#include "server/sessions/gone_panes.hpp"
#include "server/sessions/collaborators.hpp"
#include "server/state/clock.hpp"
#include "server/state/server_state.hpp"
#include "server/waits_feature/check_ins.hpp"
#include "server/waits_feature/met_conditions.hpp"
#include "server/async/signal.hpp"

namespace zenip::server::notify {

namespace {

constexpr std::string_view notifier_target = "zenip::notifier";
// Both intervals are counted in ticks, so the seconds given beside them hold only while
// notifier_period is two seconds.
constexpr std::uint32_t context_every_ticks = 15;  // 30 seconds
constexpr std::uint32_t pull_every_ticks = 30;     // 60 seconds
constexpr std::int64_t newly_joined_seconds = 10;

// A tick that fails is logged; the next one runs all the same.
void guarded_tick(ServerState& state, NotifierTicks& ticks) {
  // A throw ends the whole tick: the steps after the failing one do not run until the next tick.
  try {
    notifier_tick(state, ticks);
  } catch (...) {
    log::warn(notifier_target, "a notifier step failed: {}", current_error().message());
  }
}

async::Task<void> notifier_loop(std::shared_ptr<ServerState> state, async::Runtime& runtime) {
  using namespace boost::asio::experimental::awaitable_operators;
  // Shared with the tick's closure, so a tick still running when this frame is destroyed keeps
  // both its counters and the state.
  auto ticks = std::make_shared<NotifierTicks>();
  // No try block around a co_await here: GCC 12 destroys the temporaries of such an
  // expression twice. The tick catches what it throws itself.
  std::function<void()> tick = [state, ticks] { guarded_tick(*state, *ticks); };
  for (;;) {
    // Named first: a copy of `tick` made inside the co_await expression would be
    // destroyed twice by GCC 12, releasing the state once too often.
    auto ticking = runtime.run_blocking(tick);
    co_await std::move(ticking);
    auto sleeping = async::sleep_for(notifier_period);
    auto stopping = state->shutdown->wait();
    auto woken = co_await (std::move(sleeping) || std::move(stopping));
    // Index 1 is the right side of the "||", the shutdown signal; index 0 means the pause ran out.
    if (woken.index() == 1) co_return;
  }
}

// What herdr's `agent get` says of the pane: its status text, or that it is gone.
void ask_about_pane(ServerState& state, const std::string& program, const std::pair<std::string, std::string>& pair,
                    NotifierTicks& ticks, std::vector<std::pair<std::string, std::string>>& misses) {
  const auto& [session_id, pane] = pair;
  herdr::HerdrRun run = herdr::run_herdr_program(program, {"agent", "get", pane}, herdr::status_time_limit);
  // No answer in time says nothing about the pane. No miss is noted either, so a miss, a timeout
  // and another miss do not add up to a removal.
  if (run.end == herdr::RunEnd::timed_out || run.end == herdr::RunEnd::not_started) return;
  if (run.end == herdr::RunEnd::answered) {
    const json::value answer = json::parse_or_null(run.output);
    boost::system::error_code ignored;
    const json::value* agent = answer.find_pointer("/result/agent", ignored);
    // An answer that cannot be read leaves the recorded state as it was.
    if (agent == nullptr || !agent->is_object()) return;
    // An agent herdr names without a state is in a state nobody knows now, not in the
    // one it reported last.
    const json::value* status = agent->get_object().if_contains("agent_status");
    set_agent_state(state, session_id, pane, status != nullptr && status->is_string() ? std::string_view(status->get_string()) : "");
    return;
  }
  if (!herdr::read_transport_failure(run.errors, "the transport would not say").gone) return;
  // Removal takes two misses in consecutive ticks: a pane missing in tick 7 is only noted, and one
  // missing again in tick 8 loses its agent. The comparison covers session and pane, so the same
  // pane under another session starts its own count.
  const bool missed_before =
      std::find(ticks.previous_misses.begin(), ticks.previous_misses.end(), pair) != ticks.previous_misses.end();
  if (missed_before) remove_agent_of_gone_pane(state, session_id, pane);
  misses.push_back(pair);
}

std::optional<std::uint8_t> context_left_of_agent(const model::Collaborator& agent) {
  if (auto left = read_claude_context_usage(agent)) return left;
  const auto& kind = agent.agent.kind;
  // Claude agents are never read from the screen, even when their transcript gave nothing. A
  // missing kind is treated like Claude, as read_claude_context_usage does.
  if (agent.role == model::Role::subagent || !kind || text::equals_ascii_caseless(*kind, "claude")) return std::nullopt;
  auto pane = collaborator_pane_key(agent);
  if (!pane) return std::nullopt;
  auto screen = agent::read_agent_pane_text(*pane);
  if (!screen) return std::nullopt;
  return context_left_from_screen(*screen);
}

// The settings Claude Code's transcript or OpenCode's status line shows, stored when
// they differ from the recorded ones.
void store_observed_settings(ServerState& state, const std::string& session_id, const model::Collaborator& agent) {
  if (agent.role == model::Role::subagent || control::agent_tool_of(agent) == control::AgentTool::other) return;
  if (auto seen = control::observed_agent_settings(state.features().agent_catalog, agent)) {
    update_agent_record(state, session_id, agent.name, *seen, false);
  }
}

}  // namespace

void ask_herdr_about_panes(ServerState& state, NotifierTicks& ticks) {
  std::vector<std::pair<std::string, std::string>> misses;
  const auto pairs = notifier_agents(state);
  // The settings are read once per tick: a change of herdr's path counts from the next.
  const std::string program = pairs.empty() ? std::string() : agent::herdr_command();
  for (const auto& pair : pairs) ask_about_pane(state, program, pair, ticks, misses);
  // The list is replaced, not extended, so a pane that answered in this tick loses its earlier
  // miss.
  ticks.previous_misses = std::move(misses);
}

void release_held_pushes(ServerState& state) {
  // A push stays held only while its agent is present and waits on a dialog. Pushes for an agent
  // that left or is no longer found are released too and go to deliver_push like the others.
  auto released = state.features().held_pushes.take([&](const std::string& session_id, const std::string& name) {
    auto agent = session_agent_by_name(state, session_id, name);
    return !agent || agent->left_at || !pushes::waits_on_dialog(*agent);
  });
  for (auto& held : released) pushes::deliver_push(state, held.agent, held.session_id, std::move(held.entries));
}

void refresh_context_left(ServerState& state, bool every_agent) {
  time::Timestamp cutoff = server_now();
  cutoff.seconds -= newly_joined_seconds;
  for (const auto& [session_id, agent] : live_agents(state)) {
    // Agents that joined within the last ten seconds are read on every tick, so their first values
    // appear soon. At second 100 the cutoff is 90: one that joined at 93 is read now, one that
    // joined at 90 waits for the full round.
    if (!every_agent && !(agent.joined_at > cutoff)) continue;
    if (auto left = context_left_of_agent(agent)) set_agent_context_left(state, session_id, agent.name, left);
    // Runs whether or not a percentage was found, since the settings are looked up separately.
    store_observed_settings(state, session_id, agent);
  }
}

void apply_pending_switches(ServerState& state) {
  for (const auto& [session_id, agent] : live_agents(state)) {
    if (!agent.control.pending || agent.role == model::Role::subagent || agent.control.restarting) continue;
    const std::optional<std::string>& status = agent.agent.status;
    // A switch waits until the agent has finished its work; an agent without a known status keeps
    // waiting as well.
    if (!status || (*status != "idle" && *status != "done")) continue;
    // The list from live_agents is a snapshot that may have aged, so the switch acts on what this
    // call returns and does nothing when it returns none.
    if (auto pending = update_agent_control(state, session_id, agent.name)) {
      control::handle_agent_control(state, session_id, agent.name, pending->settings, pending->by, pending->thread);
    }
  }
}

void notifier_tick(ServerState& state, NotifierTicks& ticks) {
  // Counted before the steps, so the first tick is number 1 and meets both "== 1" tests below: a
  // fresh server does the rare work at once.
  ticks.ticks += 1;
  // Comes before the held pushes and the pending switches, which decide by the agent's state and
  // so use what herdr said in this same tick.
  ask_herdr_about_panes(state, ticks);
  reconcile_ephemeral_sessions(state);
  permissions::expire_permission_requests(state);
  progress_sweep(state);
  check_queues_tick(state);
  check_wait_conditions_tick(state);
  // True in ticks 1, 31, 61 and so on.
  if (ticks.ticks % pull_every_ticks == 1) check_pull_conditions_tick(state);
  check_in_on_quiet_threads(state);
  release_held_pushes(state);
  pushes::send_what_waited_for_herdr(state);
  apply_pending_switches(state);
  // Ticks 1, 16, 31 and so on read every live agent; the ticks between read only the newly joined.
  refresh_context_left(state, ticks.ticks % context_every_ticks == 1);
}

void start_notifier(const std::shared_ptr<ServerState>& state, async::Runtime& runtime) {
  // The loop shares ownership of the state but holds the runtime by reference, so the runtime must
  // outlive it. Each call starts another loop with its own counters.
  runtime.spawn(notifier_loop(state, runtime), "the notifier");
}

}  // namespace zenip::server::notify
