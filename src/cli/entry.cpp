#include "cli/entry.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/arms.hpp"
#include "cli/cli.hpp"
#include "cli/families.hpp"
#include "cli/print.hpp"
#include "cli/validate.hpp"
#include "cli/runner.hpp"
#include "core/build_info.hpp"
#include "core/embedded.hpp"
#include "hook/hook.hpp"
#include "skill/skill.hpp"
#include "integrations/hooks.hpp"
#include "integrations/report.hpp"

namespace zenip::cli {
namespace {

// Agent tools on Windows set USERPROFILE but not HOME; every later step needs HOME.
void home_from_userprofile() {
  if (std::getenv("HOME") != nullptr) return;
  if (const char* profile = std::getenv("USERPROFILE")) ::setenv("HOME", profile, 1);
}

void print_skill() {
  auto skill = data::find_embedded("skill/SKILL.md");
  if (!skill) throw Error("the skill text is missing from this build");
  std::fwrite(skill->data(), 1, skill->size(), stdout);
  std::fflush(stdout);
}

void print_version() {
  print_json(json::object{{"version", std::string(build::version)},
                          {"commit", std::string(build::commit)},
                          {"committed", build::committed}});
}

void print_completion(Shell shell) {
  std::string script = completion_script(build_cli(), shell);
  std::fwrite(script.data(), 1, script.size(), stdout);
  std::fflush(stdout);
}

// `integration install`, `uninstall` and `detect` run here, without a server; gives
// false for the integration commands that go to the server.
bool run_integration(const IntegrationCommand& command) {
  namespace hooks = ::zenip::integrations;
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
  return false;
}

// `install-skill`: one line per agent, "claude   Installed  <path>".
void run_install_skill(const InstallSkillArgs& args) {
  if (args.print) return print_skill();
  for (const auto& row : skill::install_skill(args.agent.size(), args.force)) {
    std::string line = fmt::format("{:<8} {}  {}", row.agent, skill::status_name(row.status), row.path.string());
    if (row.status == skill::SkillStatus::modified) {
      line += "  (left alone, it was edited by hand; use --force to overwrite)";
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  std::fflush(stdout);
}

// A hook exits 0 with nothing on standard error, whatever happened; it leaves at once,
// without running destructors, because its input reader may still be blocked on a
// standard input the agent tool keeps open.
[[noreturn]] void run_hook_and_exit(const Hook& hook) {
  try {
    hook::run_hook(enum_name(hook.event));
  } catch (...) {
    // Nothing to report to: the agent tool goes on as without the hook.
  }
  std::fflush(stdout);
  std::_Exit(0);
}

void run_command(const Cli& cli) {
  const Command& command = *cli.command;
  if (const auto* hook = std::get_if<Hook>(&command)) run_hook_and_exit(*hook);
  if (const auto* install = std::get_if<InstallSkillArgs>(&command)) return run_install_skill(*install);
  if (std::holds_alternative<Version>(command)) return print_version();
  if (const auto* completion = std::get_if<Completion>(&command)) return print_completion(completion->shell);
  if (const auto* validate = std::get_if<ValidateArgs>(&command)) return print_validation(validate_command(*validate));
  const auto* integration_command = std::get_if<IntegrationCommand>(&command);
  if (integration_command != nullptr && run_integration(*integration_command)) return;
  if (const auto* server_command = std::get_if<ServerCommand>(&command)) {
    if (const auto* run = std::get_if<server::Run>(server_command)) return run_server_in_foreground(*run);
  }
  if (const auto* figma = std::get_if<FigmaCommand>(&command)) return arms::run_figma(*figma);
  if (const auto* tour = std::get_if<TourCommand>(&command)) return arms::run_tour(*tour);
  run_commands(cli);
}

void write_text(const std::string& text, bool to_stderr) {
  FILE* stream = to_stderr ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int run_entry(int argc, const char* const* argv) {
  home_from_userprofile();
  ParseOutcome parsed = parse_command_line(std::vector<std::string>(argv, argv + argc));
  if (!parsed.cli) {
    write_text(parsed.text, parsed.to_stderr);
    return parsed.exit_code;
  }
  const Cli& cli = *parsed.cli;
  try {
    if (cli.skill) {
      print_skill();
      return 0;
    }
    if (!cli.command) {
      run_commands(cli);
    } else {
      run_command(cli);
    }
    return 0;
  } catch (...) {
    print_failure(current_error());
    return 1;
  }
}

}  // namespace zenip::cli
