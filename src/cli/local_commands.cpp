#include "cli/local_commands.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "cli/arms.hpp"
#include "cli/cli.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "cli/runner.hpp"
#include "cli/validate.hpp"
#include "core/build_info.hpp"
#include "core/embedded.hpp"
#include "hook/hook.hpp"
#include "integrations/hooks.hpp"
#include "integrations/report.hpp"
#include "skill/skill.hpp"

namespace zenip::cli {

void print_skill() {
  auto skill = data::find_embedded("skill/SKILL.md");
  if (!skill) throw Error("the skill text is missing from this build");
  std::fwrite(skill->data(), 1, skill->size(), stdout);
  std::fflush(stdout);
}

bool run_hook_locally(const Command& command, bool) {
  // A hook exits 0 with nothing on standard error, whatever happened; it leaves at once,
  // without running destructors, because its input reader may still be blocked on a
  // standard input the agent tool keeps open.
  try {
    hook::run_hook(enum_name(std::get<Hook>(command).event));
  } catch (...) {
    // Nothing to report to: the agent tool goes on as without the hook.
  }
  std::fflush(stdout);
  std::_Exit(0);
}

// `install-skill`: one line per agent, "claude   Installed  <path>".
bool run_install_skill_locally(const Command& command, bool) {
  const auto& args = std::get<InstallSkillArgs>(command);
  if (args.print) {
    print_skill();
    return true;
  }
  for (const auto& row : skill::install_skill(args.agent.size(), args.force)) {
    std::string line = fmt::format("{:<8} {}  {}", row.agent, skill::status_name(row.status), row.path.string());
    if (row.status == skill::SkillStatus::modified) {
      line += "  (left alone, it was edited by hand; use --force to overwrite)";
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
  return true;
}

bool run_version_locally(const Command&, bool) {
  print_json(json::object{{"version", std::string(build::version)},
                          {"commit", std::string(build::commit)},
                          {"committed", build::committed}});
  return true;
}

bool run_completion_locally(const Command& command, bool) {
  std::string script = completion_script(build_cli(), std::get<Completion>(command).shell);
  std::fwrite(script.data(), 1, script.size(), stdout);
  std::fflush(stdout);
  return true;
}

bool run_validate_locally(const Command& command, bool) {
  print_validation(validate_command(std::get<ValidateArgs>(command)));
  return true;
}

bool run_integration_locally(const Command& whole, bool) {
  namespace hooks = ::zenip::integrations;
  const auto& command = std::get<IntegrationCommand>(whole);
  auto agent = [](IntegrationAgent agent) {
    return agent == IntegrationAgent::Claude ? hooks::Agent::claude : hooks::Agent::opencode;
  };
  if (const auto* install = std::get_if<integration::Install>(&command)) {
    print_json(hooks::install_agent_hooks(
        hooks::Install{agent(install->agent), install->path, install->dry_run, install->yes}));
    return true;
  }
  if (const auto* uninstall = std::get_if<integration::Uninstall>(&command)) {
    print_json(hooks::install_agent_hooks(hooks::Uninstall{agent(uninstall->agent), uninstall->path}));
    return true;
  }
  if (std::holds_alternative<integration::Detect>(command)) {
    print_json(record::to_value(hooks::detect_report()));
    return true;
  }
  (void)arms::integration_params(command);
  return false;
}

bool run_server_locally(const Command& command, bool as_json) {
  const auto& server_command = std::get<ServerCommand>(command);
  if (const auto* run = std::get_if<server::Run>(&server_command)) {
    run_server_in_foreground(*run);
    return true;
  }
  if (std::holds_alternative<server::Stop>(server_command)) {
    stop_server();
    return true;
  }
  if (std::holds_alternative<server::Status>(server_command)) {
    show_server_status(as_json);
    return true;
  }
  return false;
}

bool run_status_locally(const Command&, bool as_json) {
  show_server_status(as_json);
  return true;
}

bool run_figma_locally(const Command& command, bool) {
  arms::run_figma(std::get<FigmaCommand>(command));
  return true;
}

bool run_tour_locally(const Command& command, bool) {
  arms::run_tour(std::get<TourCommand>(command));
  return true;
}

bool run_http_locally(const Command& command, bool) {
  (void)arms::http_params(std::get<HttpCommand>(command));
  return false;
}

bool run_plugin_locally(const Command& command, bool) {
  const auto& plugin = std::get<PluginCommand>(command);
  if (!arms::runs_without_server(plugin)) return false;
  arms::run_plugin_new(std::get<cli::plugin::New>(plugin));
  return true;
}

bool run_progress_locally(const Command& command, bool) {
  const auto& progress = std::get<ProgressCommand>(command);
  if (arms::follows_output(progress)) arms::run_progress_follow(progress);
  return false;
}

}  // namespace zenip::cli
