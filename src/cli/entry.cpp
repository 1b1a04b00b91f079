#include "cli/entry.hpp"

#include <cstdio>
#include <cstdlib>

#include "cli/cli.hpp"
#include "cli/print.hpp"
#include "core/build_info.hpp"
#include "core/embedded.hpp"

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

void run_command(const Command& command) {
  std::visit(
      [](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, VersionCommand>) {
          print_version();
        } else if constexpr (std::is_same_v<T, CompletionCommand>) {
          throw Error("completion for " + c.shell + " is not available in this build");
        }
      },
      command);
}

}  // namespace

int run_entry(int argc, const char* const* argv) {
  home_from_userprofile();
  ParseOutcome parsed = parse_cli(argc, argv);
  if (!parsed.cli) return parsed.exit_code;
  const Cli& cli = *parsed.cli;
  try {
    if (cli.skill) {
      print_skill();
      return 0;
    }
    if (!cli.command) throw Error("no command given; see zenip --help");
    run_command(*cli.command);
    return 0;
  } catch (...) {
    print_failure(current_error());
    return 1;
  }
}

}  // namespace zenip::cli
