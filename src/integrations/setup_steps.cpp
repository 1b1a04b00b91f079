// The check steps that install something (the agent skill, the agent hooks, the
// command link) and those of the agent tools' one-shot command.
#include <array>
#include <chrono>
#include <variant>

#include <fmt/format.h>

#include "app_client/client.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "integrations/command_link.hpp"
#include "integrations/hooks.hpp"
#include "settings/agents.hpp"
#include "integrations/agent_cli.hpp"
#include "integrations/figma_checks.hpp"
#include "integrations/neighbours.hpp"
#include "integrations/steps.hpp"
#include "settings/settings.hpp"

namespace zenip::integrations {
namespace {

constexpr std::string_view ping_prompt = "Answer with the single word pong and nothing else.";
constexpr std::chrono::seconds agent_answer_limit{90};

std::string_view agent_name_of_id(std::string_view id) {
  return id.starts_with("agent-") ? id.substr(6) : id;
}

// The `command` input read as an agent command; fails with the reader's error.
std::optional<std::vector<std::string>> command_input(const CheckInputs& inputs) {
  auto typed = check_input(inputs, "command");
  if (!typed) return std::nullopt;
  return settings::parse_agent_command(json::value(*typed));
}

// The command stored under agents.<name>.command, when it reads.
std::optional<std::vector<std::string>> agent_test_command(std::string_view name) {
  auto stored = settings::setting_value(fmt::format("agents.{}.command", name));
  if (!stored) return std::nullopt;
  try {
    return settings::parse_agent_command(*stored);
  } catch (const Error&) {
    return std::nullopt;
  }
}

std::string lowered_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = text::ascii_lower(c);
  }
  return out;
}

CheckResult agent_command(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs& inputs) {
  auto typed = check_input(inputs, "command");
  if (!typed) return step_failed(step, "empty", "no command given");
  try {
    settings::parse_agent_command(json::value(*typed));
  } catch (const Error& error) {
    return step_failed(step, "empty", error.message());
  }
  return with_value(step_ok(step, *typed), *typed);
}

CheckResult agent_test(const CheckNeighbours&, std::string_view id, std::string_view step, const CheckInputs& inputs) {
  std::string name(agent_name_of_id(id));
  auto words = command_input(inputs);
  if (!words) words = agent_test_command(name);
  if (!words) throw Error("no command to try");
  std::string shown = "$ echo ping | " + settings::shell_join(*words) + " \u2026\n";
  auto start = clock::steady_now();
  std::string answer;
  try {
    answer = run_agent_cli(AgentRun{.limit = agent_answer_limit,
                                    .agent = {name, *words},
                                    .prompt = std::string(ping_prompt),
                                    .input = "ping",
                                    .thinking = false});
  } catch (const Error& error) {
    return step_failed(step, "login", error.message());
  }
  if (lowered_ascii(answer).find("pong") == std::string::npos) {
    return step_failed(step, "answer", shown + first_line(answer));
  }
  std::chrono::duration<double> took = clock::steady_now() - start;
  return step_ok(step, fmt::format("{}{}   {:.1f} s", shown, text::trim(answer), took.count()));
}

CheckResult skill_write(const CheckNeighbours& neighbours, std::string_view,
                        std::string_view step, const CheckInputs&) {
  const auto& install_skill = neighbours.install_skill;
  if (!install_skill) return step_failed(step, "write", not_available("installing the agent skill"));
  std::vector<SkillInstallRow> rows;
  try {
    rows = install_skill(1, false);
  } catch (const Error& error) {
    return step_failed(step, "write", error.message());
  }
  if (rows.empty()) return step_failed(step, "write", "no agent to install for");
  const auto& first = rows.front();
  if (first.outcome == "Modified") return step_failed(step, "modified", first.path.string());
  return step_ok(step, first.outcome + ": " + first.path.string());
}

CheckResult hooks_write(const CheckNeighbours&, std::string_view id, std::string_view step, const CheckInputs&) {
  integrations::Install install{
      .agent = id == "opencode" ? integrations::Agent::opencode : integrations::Agent::claude,
      .path = std::nullopt,
      .dry_run = false,
      .yes = true,
  };
  try {
    return step_ok(step, json::to_compact(integrations::install_agent_hooks(install)));
  } catch (const Error& error) {
    return step_failed(step, "json", error.message());
  }
}

CheckResult plan(const CheckNeighbours&, std::string_view,
                 std::string_view step, const CheckInputs&) { return step_ok(step, "shown"); }

CheckResult command_app(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs&) {
  auto program = app_client::app_cli_path();
  if (!program) return step_failed(step, "notapp", integrations::link_outcome_message(integrations::link::NoApp{}));
  return step_ok(step, program->string());
}

CheckResult command_link(const CheckNeighbours&, std::string_view, std::string_view step, const CheckInputs&) {
  auto outcome = integrations::install_command_link();
  std::string message = integrations::link_outcome_message(outcome);
  if (auto* linked = std::get_if<integrations::link::Linked>(&outcome)) {
    return step_ok(step, linked->place.string() + " \u2192 zenip app");
  }
  if (std::holds_alternative<integrations::link::NoApp>(outcome)) return step_failed(step, "notapp", message);
  if (std::holds_alternative<integrations::link::Taken>(outcome)) return step_failed(step, "taken", message);
  return step_failed(step, "denied", message);
}

struct SetupStep {
  std::string_view id;
  std::string_view step;
  StepAction action;
};

constexpr std::array<SetupStep, 13> setup_steps{{
    {"agent-claude", "command", agent_command},
    {"agent-codex", "command", agent_command},
    {"agent-opencode", "command", agent_command},
    {"agent-claude", "test", agent_test},
    {"agent-codex", "test", agent_test},
    {"agent-opencode", "test", agent_test},
    {"skill", "write", skill_write},
    {"opencode", "write", hooks_write},
    {"claude-hooks", "write", hooks_write},
    {"command", "plan", plan},
    {"claude-hooks", "plan", plan},
    {"command", "app", command_app},
    {"command", "link", command_link},
}};

}  // namespace

StepAction setup_step_action(std::string_view id, std::string_view step) {
  for (const auto& entry : setup_steps) {
    if (entry.id == id && entry.step == step) return entry.action;
  }
  return nullptr;
}

}  // namespace zenip::integrations
