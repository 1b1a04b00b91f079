/*
 * Everything that allocates or throws, from the program lookup to the argument and environment
 * arrays, is done before the fork, since the child may then make only async-signal-safe calls. The
 * child sets itself up in `become` and execs, while the parent waits on a pipe that closes on
 * exec. An errno value read there means the start failed and is thrown, and end of file means the
 * program is running.
 */
#include "support/tied_spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace zenip::testing {
namespace {

// A later `env` entry replaces an inherited one, and an entry without a value only removes it.
std::vector<std::string> environment_of(const process::Command& command) {
  std::vector<std::string> entries;
  if (!command.clear_env) {
    for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  }
  for (const auto& [name, value] : command.env) {
    // The `=` keeps `PATH` from also erasing `PATH_EXTRA=1`.
    std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(name + "="); });
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// The pointers lead into the strings' own buffers, so `texts` must stay alive and unchanged until
// the exec. execve needs the closing null.
std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

int open_or_throw(const char* path, int flags) {
  const int fd = ::open(path, flags | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + path + ": " + std::strerror(errno));
  return fd;
}

// Between fork and exec only async-signal-safe calls: the parent may run other threads.
[[noreturn]] void become(const char* file, char** argv, char** envp, const char* cwd, pid_t parent, int input,
                         int output, int report) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent's thread ended before the line above
  ::setsid();
  // A blocked mask and ignored signals survive an exec, so both are reset here.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
  ::dup2(input, STDIN_FILENO);
  ::dup2(output, STDOUT_FILENO);
  ::dup2(output, STDERR_FILENO);
  // Descriptors another library opened without close-on-exec stay out of the child.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  // execve returns only on failure. The folder changes first, so a relative program path with a
  // `/` is resolved from `cwd`.
  if (cwd == nullptr || ::chdir(cwd) == 0) ::execve(file, argv, envp);
  const int error = errno;
  [[maybe_unused]] ssize_t wrote = ::write(report, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

int spawn_tied(const process::Command& command, const std::optional<std::filesystem::path>& output_file) {
  if (command.argv.empty()) throw std::runtime_error("no program to start");
  std::string file = command.argv[0];
  if (file.find('/') == std::string::npos) {
    auto found = process::find_program(file);
    if (!found) throw std::runtime_error(file + ": command not found");
    file = found->string();
  }
  std::vector<std::string> argv_texts = command.argv;
  std::vector<std::string> env_texts = environment_of(command);
  std::vector<char*> argv = pointers_to(argv_texts);
  std::vector<char*> envp = pointers_to(env_texts);
  const std::string cwd = command.cwd ? command.cwd->string() : std::string();

  const int input = open_or_throw("/dev/null", O_RDONLY);
  int output = -1;
  int report[2] = {-1, -1};
  try {
    output = output_file ? open_or_throw(output_file->c_str(), O_WRONLY | O_CREAT | O_APPEND)
                         : open_or_throw("/dev/null", O_WRONLY);
    if (::pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  } catch (...) {
    ::close(input);
    if (output >= 0) ::close(output);
    throw;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  // The closes below may overwrite errno.
  const int fork_error = errno;
  if (pid == 0) become(file.c_str(), argv.data(), envp.data(), command.cwd ? cwd.c_str() : nullptr, parent, input,
                       output, report[1]);
  ::close(input);
  ::close(output);
  ::close(report[1]);
  // The parent's own write end is closed by now, otherwise this read would not see the end of the
  // pipe. After a failed fork it reads end of file too.
  int error = 0;
  ssize_t got = -1;
  do {
    got = ::read(report[0], &error, sizeof error);  // nothing, at once, once the exec succeeded
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (pid < 0) throw std::runtime_error("cannot start " + command.argv[0] + ": " + std::strerror(fork_error));
  // The child has already given up, so waiting for it here is short and leaves no zombie.
  if (got == sizeof error) {
    ::waitpid(pid, nullptr, 0);
    throw std::runtime_error("cannot start " + command.argv[0] + ": " + std::strerror(error));
  }
  return pid;
}

}  // namespace zenip::testing
