/*
 * Runs git as a child process and turns the way it ends into output or an error. git_command
 * prepares the fixed arguments, environment and limit; run_git and run_git_with_input append the
 * caller's arguments and hand the command to start_and_wait, which separates a missing program, a
 * failed start and a timeout. git_output is run_git with the bytes converted to text. The only
 * state kept between calls is the query time limit.
 */
#include "git/run.hpp"

#include <cstdlib>

#include "core/env_setting.hpp"
#include "core/error.hpp"
#include "core/fs_ops.hpp"
#include "core/text.hpp"
#include "git/missing.hpp"

namespace zenip::git {

namespace {

std::optional<std::string> env_value(const char* text) { return std::optional<std::string>(text); }

// A program that is not there is the missing-git error, not a failed start.
bool program_is_there(const std::filesystem::path& program) {
  // A bare name such as "git" goes through the program lookup, while anything with a slash is
  // tested as a path.
  if (program.native().find('/') == std::string::npos) return process::find_program(program.native()).has_value();
  std::error_code error;
  return fs::exists(program, error);
}

process::Result start_and_wait(const std::filesystem::path& program, const process::Command& command) {
  // Thrown outside the try block, as is the timeout below. Inside it, the handler would wrap them
  // in a plain Error and passes_through could no longer recognise them.
  if (!program_is_there(program)) throw missing_git("Running git", false);
  process::Result result;
  try {
    result = process::run(command);
  } catch (const Error& error) {
    throw Error(program.string() + " could not be started", error);
  }
  if (result.timed_out) throw GitTimedOut(program.string() + " did not answer in time");
  return result;
}

}  // namespace

std::chrono::milliseconds query_time_limit() {
  // Worked out on the first call and kept for the life of the process, so later changes to the
  // variable have no effect. Zero or a negative number falls back to two minutes.
  static const std::chrono::milliseconds limit = [] {
    if (auto ms = env_number("ZENIP_GIT_WAIT_MS"); ms && *ms > 0) return std::chrono::milliseconds(*ms);
    return std::chrono::milliseconds(std::chrono::minutes(2));
  }();
  return limit;
}

// Looks at the error's own type only; a timeout wrapped as the cause of another Error does not
// count.
bool is_git_timeout(const Error& error) { return dynamic_cast<const GitTimedOut*>(&error) != nullptr; }

bool passes_through(const Error& error) { return is_git_missing(error) || is_git_timeout(error); }

process::Command git_command(const std::filesystem::path& program, const std::filesystem::path& folder) {
  process::Command command;
  // Git accepts these options only before the subcommand, so callers must append their arguments
  // after them.
  command.argv = {program.string(), "-C", folder.string(), "-c", "core.quotePath=false"};
  // A read starts no program the repository's config names: no file-system monitor
  // hook, no signature check through gpg.
  command.argv.insert(command.argv.end(), {"-c", "core.fsmonitor=false", "-c", "log.showSignature=false"});
  command.env["GIT_OPTIONAL_LOCKS"] = env_value("0");
  // Git's standard error becomes the error message in run_git, and the C locale keeps it
  // untranslated.
  command.env["LC_ALL"] = env_value("C");
  command.env["GIT_TERMINAL_PROMPT"] = env_value("0");
  command.stdin_mode = process::Stdin::null;
  // The default limit. run_git replaces it with its own parameter, while run_git_with_input keeps
  // it.
  command.timeout = query_time_limit();
  return command;
}

std::string run_git(const std::filesystem::path& program, const std::filesystem::path& folder,
                    const std::vector<std::string>& arguments, std::chrono::milliseconds time_limit) {
  process::Command command = git_command(program, folder);
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  command.timeout = time_limit;
  process::Result result = start_and_wait(program, command);
  if (result.exit_code != 0) throw Error(std::string(text::trim(text::from_utf8_lossy(result.stderr_text))));
  // A member of a local is not moved implicitly on return, so without the move the whole output
  // would be copied.
  return std::move(result.stdout_text);
}

std::string git_output(const std::filesystem::path& program, const std::filesystem::path& folder,
                       const std::vector<std::string>& arguments, std::chrono::milliseconds time_limit) {
  return text::from_utf8_lossy(run_git(program, folder, arguments, time_limit));
}

std::optional<std::string> run_git_with_input(const std::filesystem::path& program,
                                              const std::filesystem::path& folder,
                                              const std::vector<std::string>& arguments, std::string input) {
  process::Command command = git_command(program, folder);
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  command.stdin_mode = process::Stdin::text;
  command.stdin_text = std::move(input);
  command.stderr_mode = process::Output::null;
  try {
    process::Result result = start_and_wait(program, command);
    return std::move(result.stdout_text);
  } catch (const Error&) {
    // Covers a missing program and a timeout too, so the caller cannot tell the causes apart.
    return std::nullopt;
  }
}

}  // namespace zenip::git
