#include "cli/entry.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/local_commands.hpp"
#include "cli/runner.hpp"
#include "core/home_path.hpp"

namespace zenip::cli {
namespace {

// Agent tools on Windows set USERPROFILE but not HOME; every later step needs HOME.
// An empty HOME names no home either.
void home_from_userprofile() {
  if (home_path::home()) return;
  if (const char* profile = std::getenv("USERPROFILE")) ::setenv("HOME", profile, 1);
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
    run_commands(cli);
    return 0;
  } catch (...) {
    print_failure(current_error());
    return 1;
  }
}

}  // namespace zenip::cli
