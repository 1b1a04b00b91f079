#pragma once
// Child processes without a shell: argv as given, environment edits, a working
// folder, standard input from a text / nothing / the parent, both outputs captured
// (drained while the child runs, so a chatty child never blocks on a full pipe), and
// a time limit after which the child's process group is killed.
//
// The API blocks the calling thread; the server calls it from its blocking pool.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zenip::process {

enum class Stdin { null, inherit, text };
enum class Output { capture, null, inherit };

struct Command {
  std::vector<std::string> argv;                        // argv[0] is the program; searched on PATH when it has no '/'
  std::map<std::string, std::optional<std::string>> env;  // set (value) or remove (nullopt) on top of ours
  bool clear_env = false;                               // start from an empty environment instead of ours
  std::optional<std::filesystem::path> cwd;
  Stdin stdin_mode = Stdin::null;
  std::string stdin_text;                               // fed while the output drains, then closed
  Output stdout_mode = Output::capture;
  Output stderr_mode = Output::capture;
  std::optional<std::chrono::milliseconds> timeout;     // kill the process group when it passes
  const std::atomic<bool>* cancel = nullptr;            // set to true to kill the child early
};

struct Result {
  std::optional<int> exit_code;  // absent when a signal ended the child
  std::optional<int> signal;
  bool timed_out = false;
  bool cancelled = false;
  std::string stdout_text;
  std::string stderr_text;

  bool success() const { return exit_code == 0 && !timed_out && !cancelled; }
};

// Runs the command to its end (or its time limit). Fails (zenip::Error) only when
// the program cannot be started; the message then names the program, for example
// "gh: command not found" when it is not on PATH.
Result run(const Command& command);

// Starts the command detached in a new session, with all three standard streams on
// /dev/null unless redirected to a file, and does not wait for it. Gives its pid.
int spawn_detached(const Command& command, const std::optional<std::filesystem::path>& output_file = std::nullopt);

// True when `program` names an executable: a path with '/', or a name found on PATH.
std::optional<std::filesystem::path> find_program(const std::string& program);

}  // namespace zenip::process
