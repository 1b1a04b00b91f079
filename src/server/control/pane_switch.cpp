/*
 * Switches the model, effort or permission of an agent that is already running in a terminal pane,
 * by typing into the pane and reading the screen back. opencode gets plain commands. Claude Code
 * is led through its menus, and is ended and started again on the same session when full access is
 * entered or left, or when a menu fails in a way a restart can get round. Menu steps throw
 * `MenuFailure`, which `switch_claude` turns into a restart or an `Error`; the entry point turns
 * each `Error` into the outcome's message. The pane's lock is held throughout, because interleaved
 * keys from two switches would mix.
 */
#include "server/control/pane_switch.hpp"

#include <signal.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <thread>

#include "agent/herdr.hpp"
#include "agent/herdr_run.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "core/log.hpp"
#include "server/agent_feature/agent_settings.hpp"
#include "server/control/capabilities.hpp"
#include "server/control/catalog.hpp"
#include "server/control/screen_readers.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::control {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view control_target = "zenip::control";

// A failure inside Claude Code's menus; a restart may still reach the goal when
// `restartable`.
struct MenuFailure {
  std::string message;
  bool restartable = true;
};

// `MenuFailure` is not an `Error`, so handlers for `Error` let it pass. Code that calls the menu
// steps has to catch it itself, as `switch_claude` does.
[[noreturn]] void fail(std::string message, bool restartable) { throw MenuFailure{std::move(message), restartable}; }

// Splits the form in which /proc gives arguments and variables, each ended by a NUL. The last NUL
// adds no part, but an empty argument in the middle is kept: "a", NUL, NUL, "b", NUL gives "a", ""
// and "b".
std::vector<std::string> split_at_nul(const std::string& bytes) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    parts.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void pause(std::chrono::milliseconds time) { clock::sleep_for(time); }

// A key press inside the menus; its failure is restartable.
void press(const std::string& pane, const std::vector<std::string>& keys) {
  try {
    agent::send_keys_to_pane(pane, keys);
  } catch (const Error& error) {
    fail(error.message(), true);
  }
}

// The screen; a failed read is restartable.
std::string read_or_fail(const std::string& pane) {
  try {
    return agent::read_pane_text_or_fail(pane);
  } catch (const Error& error) {
    fail(error.message(), true);
  }
}

// For polling loops, where a failed read counts as "not there yet" and the next look tries again.
std::string read_or_empty(const std::string& pane) { return agent::read_agent_pane_text(pane).value_or(""); }

void switch_opencode(CatalogState& catalog, const std::string& pane, const model::Settings& requested) {
  // Model names come from the catalog, so without this a switch before the first refresh would
  // reject every model.
  ensure_catalog_loaded(catalog);
  const auto models = cached_opencode_models(catalog);
  if (requested.model) {
    auto model = std::find_if(models.begin(), models.end(), [&](const OpencodeModel& m) { return m.id == *requested.model; });
    if (model == models.end()) throw Error("opencode does not offer `" + *requested.model + "`");
    // The command is given the model's display name, not the id that was requested.
    agent::send_text_to_pane(pane, "/models", model->name);
  }
  if (requested.effort) {
    agent::send_text_to_pane(pane, "/variants", *requested.effort == "default" ? "Default" : *requested.effort);
  }
}

// Types `command` into the empty input field and waits for its menu.
void open_menu(const std::string& pane, const std::string& command) {
  // Checks that there is an input field before typing, as the keys would otherwise go to whatever
  // the pane shows.
  if (!claude_input_text(read_or_fail(pane))) fail("Claude Code shows no input field", true);
  try {
    agent::run_herdr({"pane", "send-text", pane, command});
  } catch (const Error& error) {
    fail(error.message(), true);
  }
  std::optional<std::string> field;
  for (int look = 0;; ++look) {
    field = claude_input_text(read_or_empty(pane));
    if (field && field->ends_with(command)) break;
    // Twelve looks with eleven pauses of 250 ms between them: about 2.75 seconds.
    if (look == 11) fail("Claude Code did not take " + command, true);
    pause(250ms);
  }
  // The command landed behind text that was already there. For "fix bug/model" six backspaces
  // remove "/model" and the message names "fix bug". The failure is not restartable, so a restart
  // does not end the program while it holds unsent text.
  if (*field != command) {
    press(pane, std::vector<std::string>(command.size(), "backspace"));
    std::string before = field->substr(0, field->size() - command.size());
    fail("its input field holds text: " + std::string(text::trim(before)), false);
  }
  press(pane, {"enter"});
  for (int look = 0; look < 12; ++look) {
    if (claude_picker_open(read_or_empty(pane), command)) return;
    pause(250ms);
  }
  // Closes whatever the command may have opened before the failure leads to a restart.
  press(pane, {"esc"});
  fail("Claude Code did not open " + command, true);
}

using EffortReader = std::optional<std::string> (*)(std::string_view);

// Moves the effort one key at a time and reads the screen after each, until it shows the wanted
// one. From index 0 to index 2 that is two presses of "right" and a third read that matches.
// `reader` is what differs between the `/model` list and the `/effort` slider.
void set_claude_effort(const std::string& pane, const std::string& effort, const std::string& model_name,
                       EffortReader reader) {
  if (!is_claude_effort(effort)) fail("Claude Code has no effort `" + effort + "`", false);
  const std::size_t target = claude_effort_index(effort);
  std::optional<std::string> previous;
  // The five efforts of the catalog lie at most four presses apart, which takes five reads; the
  // sixth is spare.
  for (int attempt = 0; attempt < 6; ++attempt) {
    auto shown = reader(read_or_fail(pane));
    if (!shown) fail("Claude Code takes no effort for " + model_name, false);
    if (*shown == effort) return;
    // The last key changed nothing, so the scale of this model ends here. A restart would not add
    // the effort, hence not restartable.
    if (previous == shown) fail("Claude Code offers no effort " + effort + " for " + model_name, false);
    previous = shown;
    press(pane, {claude_effort_index(*shown) < target ? "right" : "left"});
    pause(250ms);
  }
  fail("zenip did not reach the effort " + effort, true);
}

// Waits up to 40 looks, about 10 seconds, for Claude Code's reply to the switch. The reply must
// start with `prefix` and say that it holds for this session only; any other reply is a failure
// passed on in its own words.
void await_switch_answer(const std::string& pane, const std::string& command, std::string_view prefix) {
  bool confirmed = false;
  for (int attempt = 0; attempt < 40; ++attempt) {
    const std::string screen = read_or_fail(pane);
    if (auto answer = claude_command_answer(screen, command)) {
      if (answer->starts_with(prefix) && answer->find("this session only") != std::string::npos) return;
      fail("Claude Code answered: " + *answer, false);
    }
    switch (claude_switch_dialog(screen)) {
      case SwitchDialog::hook_asks:
        fail("a PreModelSwitch hook asks to confirm the switch in Claude Code's pane", false);
      case SwitchDialog::confirm_reread:
        // Enter is sent once. The dialog may still be on the screen at the next look, and a second
        // Enter would reach whatever follows it.
        if (!confirmed) press(pane, {"enter"});
        confirmed = true;
        break;
      case SwitchDialog::no_dialog:
        break;
    }
    pause(250ms);
  }
  fail("Claude Code did not confirm " + command, true);
}

std::optional<std::string> claude_model_label(const std::string& id) {
  for (const auto& model : claude_models()) {
    if (model.id == id) return model.label;
  }
  return std::nullopt;
}

// The walk to the model's row, then the effort, "s" and the confirmation.
void walk_model_menu(const std::string& pane, const std::string& label, const model::Settings& requested) {
  // Each round reads the rows afresh and moves by the difference of their numbers, so a lost key
  // is made up for in the next round. With the cursor on 1 and the target on 3, "down" is sent
  // twice.
  for (int look = 0; look < 4; ++look) {
    const auto rows = claude_picker_entries(read_or_fail(pane));
    auto target = std::find_if(rows.begin(), rows.end(), [&](const PickerEntry& e) { return e.name == label; });
    if (target == rows.end()) fail("Claude Code's /model lists no " + label, true);
    auto cursor = std::find_if(rows.begin(), rows.end(), [](const PickerEntry& e) { return e.selected; });
    if (cursor == rows.end()) fail("Claude Code's /model marks no model", true);
    if (cursor->number == target->number) {
      // The effort is set while the cursor is on the target row and before "s", which submits both
      // together.
      if (requested.effort) set_claude_effort(pane, *requested.effort, label, claude_picker_effort);
      press(pane, {"s"});
      await_switch_answer(pane, "/model", "Set model to");
      return;
    }
    const bool down = cursor->number < target->number;
    const auto steps = down ? target->number - cursor->number : cursor->number - target->number;
    press(pane, std::vector<std::string>(steps, down ? "down" : "up"));
    pause(250ms);
  }
  fail("zenip did not reach " + label + " in Claude Code's /model", true);
}

// Needs a model or an effort in `requested`: without a model the effort is dereferenced unchecked.
// A model and an effort together go through `/model`, an effort alone through `/effort`.
void menu_switch(const std::string& pane, const model::Settings& requested) {
  std::optional<std::string> label;
  if (requested.model) {
    // Looked up before the menu is opened, so an unknown id leaves the pane untouched.
    label = claude_model_label(*requested.model);
    if (!label) fail("Claude Code's /model lists no `" + *requested.model + "`", true);
  }
  const std::string command = requested.model ? "/model" : "/effort";
  open_menu(pane, command);
  // `open_menu` stays outside this block because it sends its own "esc" when the menu does not
  // appear.
  try {
    if (label) {
      walk_model_menu(pane, *label, requested);
    } else {
      set_claude_effort(pane, *requested.effort, "this model", claude_slider_effort);
      press(pane, {"s"});
      await_switch_answer(pane, "/effort", "Set effort level to");
    }
  } catch (const MenuFailure&) {
    try {
      agent::send_keys_to_pane(pane, {"esc"});
    } catch (const Error&) {
      // leaving the menu is best effort
    }
    throw;
  }
}

// Steps through the modes with shift+tab, reading the screen before each press. Its failures are
// plain `Error`s, so they are reported and do not cause a restart.
void permission_switch(const std::string& pane, const std::string& permission) {
  for (int attempt = 0; attempt < 6; ++attempt) {
    auto screen = agent::read_agent_pane_text(pane);
    if (!screen) throw Error("herdr could not read the pane");
    if (claude_permission_mode(*screen) == permission) return;
    agent::send_keys_to_pane(pane, {"shift+tab"});
    pause(400ms);
  }
  throw Error("Claude Code did not reach the mode `" + permission + "` with shift+tab");
}

// A restart drops the old flags, so it needs the complete settings. Effort "high" requested over
// opus, "low" and "plan" gives opus, "high" and "plan".
model::Settings to_apply(const model::Settings& requested, const model::Settings& current) {
  return {requested.model ? requested.model : current.model, requested.effort ? requested.effort : current.effort,
          requested.permission ? requested.permission : current.permission};
}

SwitchOutcome switch_claude(ServerState& state, const std::string& session_id, const model::Collaborator& agent,
                            const std::string& pane, const model::Settings& requested,
                            const model::Settings& current) {
  // Full access is entered and left only by a restart. An agent in full access that is asked for
  // "edits" restarts; one asked only for another model goes through the menus.
  const bool needs_restart =
      requested.permission == "full" || (current.permission == "full" && requested.permission.has_value());
  if (needs_restart) {
    restart_claude_code(state, session_id, pane, agent, to_apply(requested, current));
    return {"--resume", std::nullopt};
  }
  if (requested.model || requested.effort) {
    set_agent_time_mark(state, session_id, agent.name, true);
    // The failure is kept instead of passed on at once, so that the time mark is cleared first. A
    // restart then sets and clears its own.
    std::optional<MenuFailure> failed;
    try {
      menu_switch(pane, requested);
    } catch (const MenuFailure& failure) {
      failed = failure;
    }
    set_agent_time_mark(state, session_id, agent.name, false);
    if (failed && !failed->restartable) throw Error(failed->message);
    if (failed) {
      log::warn(control_target, "{}: Claude Code's menus did not switch, restarting it: {}", agent.name,
                failed->message);
      // The restart also carries the requested permission, which is why this path returns before
      // `permission_switch`.
      restart_claude_code(state, session_id, pane, agent, to_apply(requested, current));
      return {"--resume", std::nullopt};
    }
  }
  if (requested.permission) permission_switch(pane, *requested.permission);
  return {};
}

// The Claude Code process of the pane: HERDR_PANE_ID=<pane> in its environment and a
// program named claude; its pid and its arguments after the program, taken whole.
std::optional<std::pair<pid_t, std::vector<std::string>>> claude_process_of(const std::string& pane) {
  const std::string wanted = "HERDR_PANE_ID=" + pane;
  std::error_code error;
  for (const auto& entry : fs::folder_entries("/proc", error)) {
    const std::string id = entry.path().filename().string();
    pid_t pid = 0;
    // Only names that are numbers throughout are processes: "self" does not parse, and a name such
    // as "12ab" stops before its end.
    auto [end, failed] = std::from_chars(id.data(), id.data() + id.size(), pid);
    if (failed != std::errc{} || end != id.data() + id.size()) continue;
    std::optional<std::string> environ, cmdline;
    try {
      environ = fs::read_file_if_exists(entry.path() / "environ");
      cmdline = fs::read_file_if_exists(entry.path() / "cmdline");
    } catch (const Error&) {
      continue;  // another user's process, or gone
    }
    if (!environ || !cmdline) continue;
    std::vector<std::string> variables = split_at_nul(*environ);
    // Whole variables are compared, so pane "p1" does not match the process of "p12".
    if (std::find(variables.begin(), variables.end(), wanted) == variables.end()) continue;
    std::vector<std::string> argv = split_at_nul(*cmdline);
    // Child processes inherit the variable, so a tool started by Claude Code carries it too; the
    // program's name tells them apart.
    if (argv.empty() || std::filesystem::path(argv[0]).filename() != "claude") continue;
    argv.erase(argv.begin());
    return std::pair{pid, std::move(argv)};
  }
  return std::nullopt;
}

bool pane_has_agent(const std::string& pane) {
  const std::string answer = agent::run_herdr({"pane", "get", pane});
  try {
    json::value value = json::parse(answer);
    boost::system::error_code ec;
    const json::value* agent = value.find_pointer("/result/pane/agent", ec);
    // A missing agent and a null one both mean that the pane has none.
    return agent != nullptr && !agent->is_null();
  } catch (const std::exception&) {
    return false;
  }
}

void start_again(const std::string& pane, const std::string& name, const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {"agent", "start", name, "--kind", "claude", "--pane", pane, "--timeout", "60000",
                                   "--"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  for (int retry = 0;; ++retry) {
    try {
      agent::run_herdr(args);
      return;
    } catch (const Error& error) {
      const std::string text = error.message();
      if (text.find("agent_not_ready") != std::string::npos) {
        throw Error("Claude Code stopped at a dialog in its pane after the restart");
      }
      // Only a name that is still taken is retried, since the ended agent may hold it for a
      // moment: up to 21 tries, 500 ms apart, about 10 seconds. Other failures, and the last of
      // these, are passed on as they came.
      if (text.find("agent_name_taken") == std::string::npos || retry == 20) throw;
    }
    pause(500ms);
  }
}

// Asks the process to end and looks every 500 ms, up to 40 times or about 20 seconds, whether the
// pane still reports an agent. The new one is started only after that, in the same pane and under
// the same name.
void end_and_start(const std::string& pane, pid_t pid, const std::string& name,
                   const std::vector<std::string>& arguments) {
  if (::kill(pid, SIGTERM) != 0) throw Error("Claude Code in " + pane + " did not take the signal to end");
  bool ended = false;
  for (int check = 0; check < 40 && !ended; ++check) {
    pause(500ms);
    ended = !pane_has_agent(pane);
  }
  if (!ended) throw Error("the agent in " + pane + " did not end");
  start_again(pane, name, arguments);
}

}  // namespace

// Keeps the old arguments except those that choose a session, model, effort or mode, then adds
// these from `session` and `settings`. With session "s1" and effort "high", `--model=opus -c
// --verbose --resume abc` becomes `--verbose --resume s1 --effort high`. The model is gone because
// `settings` had none, so callers pass every setting that should survive.
std::vector<std::string> restart_arguments(const std::vector<std::string>& old_arguments, const std::string& session,
                                           const model::Settings& settings) {
  static constexpr std::string_view with_value[] = {"-r", "--model", "--effort", "--resume", "--session-id",
                                                    "--permission-mode"};
  static constexpr std::string_view alone[] = {"--continue", "--fork-session", "-c"};
  const bool full = settings.permission == "full";
  std::vector<std::string> out;
  for (std::size_t i = 0; i < old_arguments.size(); ++i) {
    const std::string& argument = old_arguments[i];
    const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
    if (std::find(std::begin(with_value), std::end(with_value), name) != std::end(with_value)) {
      // The value is a separate argument and is skipped too; in the form "--model=opus" it is part
      // of this one, and the next argument must stay.
      if (argument.find('=') == std::string::npos && i + 1 < old_arguments.size()) ++i;
      continue;
    }
    if (std::find(std::begin(alone), std::end(alone), argument) != std::end(alone)) continue;
    // Leaving full access must not keep the flags that skip every permission.
    const bool skips = argument == "--dangerously-skip-permissions" || argument == "--allow-dangerously-skip-permissions";
    // Without a permission in `settings` the flags are kept, as nothing was asked about access.
    if (skips && settings.permission && !full) continue;
    out.push_back(argument);
  }
  out.insert(out.end(), {"--resume", session});
  if (settings.model) out.insert(out.end(), {"--model", *settings.model});
  if (settings.effort) out.insert(out.end(), {"--effort", *settings.effort});
  if (settings.permission) {
    const std::string& mode = *settings.permission;
    // The ids of the catalog become Claude Code's mode names; "supervised" takes the last branch
    // and becomes `manual`.
    std::string mapped = mode == "auto" ? "auto" : mode == "plan" ? "plan" : mode == "edits" ? "acceptEdits"
                         : full                                   ? "bypassPermissions"
                                                                  : "manual";
    // Checks the arguments kept so far, so a flag that survived from the old start is not joined
    // by a second one.
    const bool has_skip = std::any_of(out.begin(), out.end(), [](const std::string& a) {
      return a == "--dangerously-skip-permissions" || a == "--allow-dangerously-skip-permissions";
    });
    if (full && !has_skip) out.push_back("--allow-dangerously-skip-permissions");
    out.insert(out.end(), {"--permission-mode", mapped});
  }
  return out;
}

void restart_claude_code(ServerState& state, const std::string& session_id, const std::string& pane,
                         const model::Collaborator& agent, const model::Settings& settings) {
  if (!agent.agent.session) throw Error("zenip does not know the Claude Code session of " + agent.name);
  // The arguments have to be read while the process still runs, as its /proc entry disappears with
  // it. Both checks come before the time mark is set, so a failure here leaves no mark behind.
  auto process = claude_process_of(pane);
  if (!process) throw Error("zenip found no Claude Code process in " + pane);
  const std::vector<std::string> arguments = restart_arguments(process->second, *agent.agent.session, settings);
  const std::string name = agent.agent.name.value_or(agent.name);
  set_agent_time_mark(state, session_id, agent.name, true);
  // Held until the mark is cleared, then thrown again.
  std::optional<Error> failed;
  try {
    end_and_start(pane, process->first, name, arguments);
  } catch (const Error& error) {
    failed = error;
  }
  set_agent_time_mark(state, session_id, agent.name, false);
  if (failed) throw *failed;
}

SwitchOutcome switch_agent_setting(ServerState& state, const std::string& session_id,
                                   const model::Collaborator& agent, const model::Settings& requested,
                                   const model::Settings& current) {
  const auto pane = agent_pane(agent);
  // A subagent, an agent without a channel and one without a pane are turned away before any lock
  // is taken, since there is nothing to type into.
  if (agent.role == model::Role::subagent || !agent.channel || !pane) return {std::nullopt, agent.name + " has no pane"};
  try {
    // Held until the function returns, restart included, so a second switch of the same pane may
    // wait for many seconds.
    auto held = state.features().pane_locks.lock(*pane);
    switch (agent_tool_of(agent)) {
      case AgentTool::opencode:
        switch_opencode(state.features().agent_catalog, *pane, requested);
        return {};
      case AgentTool::claude:
        return switch_claude(state, session_id, agent, *pane, requested, current);
      case AgentTool::other:
        break;
    }
    return {std::nullopt, "zenip does not know how to switch this agent"};
  } catch (const Error& error) {
    return {std::nullopt, error.message()};
  }
}

}  // namespace zenip::server::control
