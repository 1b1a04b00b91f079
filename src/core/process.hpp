#pragma once
// Child processes without a shell: argv as given, environment edits, a working
// folder, standard input from a text / nothing / the parent, both outputs captured
// (drained while the child runs, so a chatty child never blocks on a full pipe), and
// a time limit after which the child's process group is killed.
//
// The API blocks the calling thread; the server calls it from its blocking pool.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/fs.hpp"

namespace zenip::process {

enum class Stdin { null, inherit, text };
enum class Output { capture, null, inherit };

struct Command {
  std::vector<std::string> argv{};                      // argv[0] is the program; searched on PATH when it has no '/'
                                                        // (the PATH `env` sets, else ours)
  std::map<std::string, std::optional<std::string>> env{};  // set (value) or remove (nullopt) on top of ours
  bool clear_env = false;                               // start from an empty environment instead of ours
  std::optional<std::filesystem::path> cwd{};
  Stdin stdin_mode = Stdin::null;
  std::string stdin_text{};                             // fed while the output drains, then closed
  Output stdout_mode = Output::capture;
  Output stderr_mode = Output::capture;
  std::optional<std::chrono::milliseconds> timeout{};   // kill the process group when it passes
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

// Runs the command to its end (or its time limit) in a process group of its own.
// Fails (zenip::Error) only when the program cannot be started; the message then
// names the program, for example "gh: command not found" when it is not on PATH, or
// "./tool: Permission denied". Any number of threads may run commands at once.
Result run(const Command& command);

// Starts the command detached in a new session, with all three standard streams on
// /dev/null, or stdout and stderr appended to `output_file` (created with mode 0600),
// and does not wait for it. The stream modes, stdin text, time limit and cancel flag
// of `command` do not apply. Gives its pid; it stays a child of this process, which
// may reap it with waitpid.
int spawn_detached(const Command& command, const std::optional<std::filesystem::path>& output_file = std::nullopt);

// A child whose outputs the caller reads as they come: standard input inherited,
// standard output and standard error as pipes (blocking read ends), in a process
// group of its own, so a Ctrl-C at the console reaches only this process. Letting go
// of it does not kill it. Fails like run when the program cannot be started.
struct StreamingChild {
  int pid = -1;
  fs::OwnedFd out;
  fs::OwnedFd err;
};
StreamingChild spawn_streaming(const Command& command);

// Blocks SIGPIPE for the calling thread while it lives, so that writing to a child
// which closed its input early gives EPIPE instead of killing us; a SIGPIPE left
// pending by such a write is taken back before the mask is restored.
class SigpipeBlock {
 public:
  SigpipeBlock();
  ~SigpipeBlock();
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t sigpipe_;
  sigset_t previous_;
};

// A child spoken to through its standard streams: standard input and output as pipes
// (the caller's ends close-on-exec and blocking), standard error appended to
// `stderr_file` (created with its folder missing: no; mode 0600) or to /dev/null, in
// a process group of its own. Letting go of it does not kill it: the caller kills
// and reaps it with kill_process_tree and wait_exit_code. Fails like run when the
// program cannot be started; a log file that cannot be opened sends standard error
// to /dev/null instead.
struct ConversingChild {
  int pid = -1;
  fs::OwnedFd in;   // write end of the child's standard input
  fs::OwnedFd out;  // read end of the child's standard output
};
ConversingChild spawn_conversing(const Command& command, const std::optional<std::filesystem::path>& stderr_file);

// Waits for a child of this process to end: its exit code, or 128 + the signal that
// ended it. Fails with the system's text.
int wait_exit_code(int pid);

// Stops a child started in its own process group together with everything it started:
// SIGKILL to the group and to every process below it (found through /proc, so one that
// called setsid is ended too), at once.
void kill_process_tree(int pid);

// The executable file `program` names: a path with '/' as it stands, or a name
// found on our PATH (made absolute). None when there is no such executable.
std::optional<std::filesystem::path> find_program(const std::string& program);

// How many children this process has started so far (tests check that a path starts none).
std::uint64_t started_children();

}  // namespace zenip::process
