#pragma once
// Every git process the server starts is built here: the program the caller took
// from the git choice, then "-C" <folder> "-c" "core.quotePath=false", the settings
// that keep git from starting programs a repository's config names and no run needs
// ("core.fsmonitor=false", "log.showSignature=false"), and the caller's arguments; our environment plus GIT_OPTIONAL_LOCKS=0, LC_ALL=C and
// GIT_TERMINAL_PROMPT=0 (git never waits for a password no one can type); empty
// standard input unless fed. Git's exit status and streams become a result or an
// error:
//   - program not there: the git_missing error ("Running git needs a git program, ...");
//   - not startable: "<program> could not be started" over the system's reason;
//   - a failing exit: git's trimmed standard error as the message (maybe empty);
//   - past its time limit, its process group is killed: "<program> did not answer in time"
//     (a GitTimedOut, which callers pass on instead of guessing another cause).
// Callers check revisions, branches and remotes (git/arguments.hpp) before they get here.
// All of it blocks the calling thread; the server calls it from its blocking pool.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/process.hpp"

namespace zenip::git {

// Generous limits: a git that takes longer is stuck (a lock, a network, a prompt).
// A query's limit is 2 minutes; ZENIP_GIT_WAIT_MS shortens it for tests.
std::chrono::milliseconds query_time_limit();
inline constexpr std::chrono::minutes fetch_time_limit{10};
inline constexpr std::chrono::seconds version_time_limit{10};

// A git run stopped at its time limit. Its message stays what the caller sees: a
// repository lookup that timed out must not read as "no repository".
class GitTimedOut : public Error {
 public:
  using Error::Error;
};
bool is_git_timeout(const Error& error);
// The failures a caller that words git's errors in its own terms passes on as they
// are: no git program, or a git that did not answer in time.
bool passes_through(const Error& error);

// A prepared git process, not started: the fixed prefix, environment and limit.
process::Command git_command(const std::filesystem::path& program, const std::filesystem::path& folder);

// Standard output as bytes. Throws the errors above.
std::string run_git(const std::filesystem::path& program, const std::filesystem::path& folder,
                    const std::vector<std::string>& arguments,
                    std::chrono::milliseconds time_limit = query_time_limit());
// Standard output as text (invalid UTF-8 replaced).
std::string git_output(const std::filesystem::path& program, const std::filesystem::path& folder,
                       const std::vector<std::string>& arguments,
                       std::chrono::milliseconds time_limit = query_time_limit());
// Feeds `input` while reading the output; standard error is dropped. Standard output
// whatever the exit status, or none when git could not be run to its end.
std::optional<std::string> run_git_with_input(const std::filesystem::path& program,
                                              const std::filesystem::path& folder,
                                              const std::vector<std::string>& arguments, std::string input);

}  // namespace zenip::git
