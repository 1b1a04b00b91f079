#include "core/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/process_tree.hpp"
#include "core/fs_ops.hpp"

extern char** environ;

namespace zenip::process {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t chunk_size = 64 * 1024;
// After the kill, how long to keep reading from pipes that something outside the
// killed group (a child that made its own session) still holds open.
constexpr std::chrono::milliseconds kill_grace{1000};
// How often the cancel flag is looked at, and the child polled when no pidfd exists.
constexpr std::chrono::milliseconds poll_slice{20};

using Fd = fs::OwnedFd;

[[noreturn]] void fail_errno(const std::string& what, int error_number) {
  throw Error(what, Error::from_errno(error_number));
}

// Keeps descriptors off 0, 1 and 2, so that wiring the child's standard streams in
// order never overwrites a pipe end still to be wired (possible when the parent
// runs with a standard stream closed).
Fd above_std(Fd fd) {
  if (fd.get() > 2) return fd;
  int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (moved < 0) fail_errno("moving a descriptor", errno);
  return Fd(moved);
}

struct Pipe {
  Fd read;
  Fd write;
};

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail_errno("creating a pipe", errno);
  Pipe pipe{Fd(fds[0]), Fd(fds[1])};
  pipe.read = above_std(std::move(pipe.read));
  pipe.write = above_std(std::move(pipe.write));
  return pipe;
}

void set_nonblocking(const Fd& fd) {
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) != 0) fail_errno("configuring a pipe", errno);
}

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return env().stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && env().access(path.c_str(), X_OK) == 0;
}

std::optional<std::filesystem::path> search_path(const std::string& program, std::string_view path_value) {
  while (true) {
    std::size_t colon = path_value.find(':');
    std::string_view dir = path_value.substr(0, colon);
    // An empty entry stands for the current folder, as the shells read PATH.
    std::string candidate = dir.empty() ? program : std::string(dir) + "/" + program;
    if (is_executable_file(candidate)) {
      // Absolute, so that a working folder given to the child does not change it.
      std::error_code error;
      auto absolute = fs::absolute(candidate, error);
      return error ? std::filesystem::path(candidate) : absolute;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    path_value.remove_prefix(colon + 1);
  }
}

std::string process_path() {
  const char* value = std::getenv("PATH");
  return value ? value : "/bin:/usr/bin";
}

// The file to execute: a name without '/' is looked up on PATH (the one the
// command sets for its child, else ours).
std::string resolve_program(const Command& command) {
  if (command.argv.empty() || command.argv[0].empty()) throw Error("no program to run");
  const std::string& program = command.argv[0];
  if (program.find('/') != std::string::npos) return program;
  auto path_edit = command.env.find("PATH");
  std::string path_value =
      path_edit != command.env.end() && path_edit->second ? *path_edit->second : process_path();
  auto found = search_path(program, path_value);
  if (!found) throw Error(program + ": command not found");
  return found->string();
}

std::vector<std::string> child_environment(const Command& command) {
  std::vector<std::string> entries;
  if (!command.clear_env) {
    for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  }
  for (const auto& [key, value] : command.env) {
    std::erase_if(entries, [&](const std::string& entry) {
      return entry.size() > key.size() && entry.starts_with(key) && entry[key.size()] == '=';
    });
    if (value) entries.push_back(key + "=" + *value);
  }
  return entries;
}

std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

class FileActions {
 public:
  FileActions() { check(::posix_spawn_file_actions_init(&actions_)); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  void dup_to(const Fd& fd, int target) { check(::posix_spawn_file_actions_adddup2(&actions_, fd.get(), target)); }
  void null_to(int target) {
    int flags = target == STDIN_FILENO ? O_RDONLY : O_WRONLY;
    check(::posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", flags, 0));
  }
  void chdir(const std::filesystem::path& dir) {
    check(::posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()));
  }
  // Descriptors the parent opened without close-on-exec (ours never are, other
  // libraries' may be) stay out of the child.
  void close_the_rest() { check(::posix_spawn_file_actions_addclosefrom_np(&actions_, 3)); }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  static void check(int result) {
    if (result != 0) fail_errno("preparing a child process", result);
  }
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  explicit SpawnAttributes(bool new_session) {
    check(::posix_spawnattr_init(&attributes_));
    // The child starts with no blocked signals and default handlers, whatever this
    // thread blocks or ignores (SIGPIPE in particular).
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    check(::posix_spawnattr_setsigmask(&attributes_, &none));
    check(::posix_spawnattr_setsigdefault(&attributes_, &all));
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // A new session also makes a new process group; the two flags do not combine.
    if (new_session) {
      flags |= POSIX_SPAWN_SETSID;
    } else {
      flags |= POSIX_SPAWN_SETPGROUP;
      check(::posix_spawnattr_setpgroup(&attributes_, 0));
    }
    check(::posix_spawnattr_setflags(&attributes_, flags));
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  static void check(int result) {
    if (result != 0) fail_errno("preparing a child process", result);
  }
  posix_spawnattr_t attributes_;
};

std::atomic<std::uint64_t> children_started{0};

pid_t spawn(const Command& command, const FileActions& actions, const SpawnAttributes& attributes) {
  std::string file = resolve_program(command);
  std::vector<std::string> argv_texts = command.argv;
  std::vector<std::string> env_texts = child_environment(command);
  auto argv = c_strings(argv_texts);
  auto envp = c_strings(env_texts);
  pid_t pid = -1;
  int result = ::posix_spawn(&pid, file.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
  if (result != 0) fail_errno(command.argv[0], result);
  children_started.fetch_add(1, std::memory_order_relaxed);
  return pid;
}

// The running child: its pid (also its process group), a pidfd that becomes
// readable when it ends, and its wait status once reaped. A child still running
// when this goes away (an exception on the way) is killed and reaped.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {
    // Through syscall(): this glibc's <sys/pidfd.h> lacks C linkage for C++.
    int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) pidfd_ = Fd(fd);  // without pidfds (old kernels) the child is polled
  }
  ~Child() {
    if (!reaped_) {
      kill_group();
      while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
      }
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void kill_group() {
    ::kill(-pid_, SIGKILL);
    if (!reaped_) ::kill(pid_, SIGKILL);  // in case it left its group
  }
  bool try_reap() {
    if (reaped_) return true;
    pid_t result;
    do {
      result = ::waitpid(pid_, &status_, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid_ || (result < 0 && errno == ECHILD)) {
      reaped_ = true;
      pidfd_.reset();
    }
    return reaped_;
  }
  bool reaped() const { return reaped_; }
  int status() const { return status_; }
  const Fd& pidfd() const { return pidfd_; }

 private:
  pid_t pid_;
  Fd pidfd_;
  int status_ = 0;
  bool reaped_ = false;
};

// Reads what is there from a non-blocking pipe; closes it at end of file.
void drain(Fd& fd, std::string& out) {
  for (int round = 0; round < 16 && fd; ++round) {
    std::size_t old_size = out.size();
    out.resize(old_size + chunk_size);
    ssize_t n = fs::read_some(fd.get(), out.data() + old_size, chunk_size);
    out.resize(old_size + (n > 0 ? std::size_t(n) : 0));
    if (n > 0) continue;
    if (n < 0 && errno == EAGAIN) return;
    fd.reset();  // end of file, or an error no retry will mend
  }
}

// Writes what the pipe takes; closes it when all is written or the child stopped reading.
void feed(Fd& fd, std::string_view text, std::size_t& offset) {
  while (fd && offset < text.size()) {
    std::size_t size = std::min(chunk_size, text.size() - offset);
    ssize_t n = fs::write_some(fd.get(), text.substr(offset, size));
    if (n > 0) {
      offset += std::size_t(n);
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      fd.reset();  // EPIPE: the child will not read the rest
    }
  }
  fd.reset();
}

// Wires the child's stdin; gives the parent's write end when text is fed.
Fd wire_input(Stdin mode, FileActions& actions, std::vector<Fd>& child_ends) {
  if (mode == Stdin::null) actions.null_to(STDIN_FILENO);
  if (mode != Stdin::text) return Fd();
  Pipe pipe = make_pipe();
  actions.dup_to(pipe.read, STDIN_FILENO);
  set_nonblocking(pipe.write);
  child_ends.push_back(std::move(pipe.read));
  return std::move(pipe.write);
}

// Wires one output stream of the child; gives the parent's read end when captured.
Fd wire_output(Output mode, int target, FileActions& actions, std::vector<Fd>& child_ends) {
  if (mode == Output::null) actions.null_to(target);
  if (mode != Output::capture) return Fd();
  Pipe pipe = make_pipe();
  actions.dup_to(pipe.write, target);
  set_nonblocking(pipe.read);
  child_ends.push_back(std::move(pipe.write));
  return std::move(pipe.read);
}

struct Pumps {
  Fd in;
  Fd out;
  Fd err;
  std::string_view stdin_text;
  std::size_t stdin_offset = 0;
};

int poll_timeout_ms(std::optional<Clock::duration> wait) {
  if (!wait) return -1;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wait).count();
  return int(std::clamp<decltype(ms)>(ms, 0, 60'000));
}

// Waits until a pipe or the child has something for us, or `wait` passes, and
// moves the data.
void pump_once(Pumps& pumps, const Child& child, std::optional<Clock::duration> wait, Result& result) {
  pollfd fds[4];
  nfds_t count = 0;
  auto add = [&](const Fd& fd, short events) {
    fds[count++] = pollfd{fd ? fd.get() : -1, events, 0};
  };
  add(pumps.in, POLLOUT);
  add(pumps.out, POLLIN);
  add(pumps.err, POLLIN);
  add(child.pidfd(), POLLIN);
  // seam: timed wait: the child's limit, on the system's clock
  int ready = ::poll(fds, count, poll_timeout_ms(wait));
  if (ready < 0 && errno != EINTR) fail_errno("waiting for a child process", errno);
  if (ready <= 0) return;
  if (fds[0].revents) feed(pumps.in, pumps.stdin_text, pumps.stdin_offset);
  if (fds[1].revents) drain(pumps.out, result.stdout_text);
  if (fds[2].revents) drain(pumps.err, result.stderr_text);
}

std::optional<Clock::duration> shortest(std::optional<Clock::duration> a, std::optional<Clock::duration> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// Moves data until the child has ended and its captured outputs are closed, killing
// its process group when the time limit passes or the cancel flag is set.
void supervise(const Command& command, Child& child, Pumps& pumps, Result& result) {
  std::optional<Clock::time_point> deadline;
  if (command.timeout) deadline = Clock::now() + *command.timeout;  // seam: timed wait
  std::optional<Clock::time_point> killed_at;
  while (true) {
    child.try_reap();
    if (child.reaped() && !pumps.out && !pumps.err) return;
    auto now = Clock::now();  // seam: timed wait
    std::optional<Clock::duration> wait;
    if (!killed_at) {
      bool cancel = command.cancel && command.cancel->load();
      if (cancel || (deadline && now >= *deadline)) {
        (cancel ? result.cancelled : result.timed_out) = true;
        child.kill_group();
        killed_at = now;
        pumps.in.reset();
        continue;
      }
      if (deadline) wait = *deadline - now;
      if (command.cancel) wait = shortest(wait, poll_slice);
    } else if (child.reaped()) {
      if (now >= *killed_at + kill_grace) return;
      wait = *killed_at + kill_grace - now;
    }
    if (!child.reaped() && !child.pidfd()) wait = shortest(wait, poll_slice);
    pump_once(pumps, child, wait, result);
  }
}

}  // namespace

SigpipeBlock::SigpipeBlock() {
  sigemptyset(&sigpipe_);
  sigaddset(&sigpipe_, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &sigpipe_, &previous_);
}

SigpipeBlock::~SigpipeBlock() {
  if (sigismember(&previous_, SIGPIPE)) return;
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
    timespec zero{};
    sigtimedwait(&sigpipe_, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

std::optional<std::filesystem::path> find_program(const std::string& program) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string::npos) {
    if (is_executable_file(program)) return std::filesystem::path(program);
    return std::nullopt;
  }
  return search_path(program, process_path());
}

std::uint64_t started_children() { return children_started.load(std::memory_order_relaxed); }

Result run(const Command& command) {
  FileActions actions;
  std::vector<Fd> child_ends;  // closed here once the child holds them
  Pumps pumps;
  pumps.in = wire_input(command.stdin_mode, actions, child_ends);
  pumps.out = wire_output(command.stdout_mode, STDOUT_FILENO, actions, child_ends);
  pumps.err = wire_output(command.stderr_mode, STDERR_FILENO, actions, child_ends);
  pumps.stdin_text = command.stdin_text;
  if (command.cwd) actions.chdir(*command.cwd);
  actions.close_the_rest();
  SpawnAttributes attributes(/*new_session=*/false);

  SigpipeBlock sigpipe_block;
  Child child(spawn(command, actions, attributes));
  child_ends.clear();
  if (pumps.stdin_text.empty()) pumps.in.reset();

  Result result;
  supervise(command, child, pumps, result);
  int status = child.status();
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

int spawn_detached(const Command& command, const std::optional<std::filesystem::path>& output_file) {
  FileActions actions;
  actions.null_to(STDIN_FILENO);
  Fd file;
  if (output_file) {
    int fd = env().open(output_file->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) fail_errno("writing " + output_file->string(), errno);
    file = above_std(Fd(fd));
    actions.dup_to(file, STDOUT_FILENO);
    actions.dup_to(file, STDERR_FILENO);
  } else {
    actions.null_to(STDOUT_FILENO);
    actions.null_to(STDERR_FILENO);
  }
  if (command.cwd) actions.chdir(*command.cwd);
  actions.close_the_rest();
  SpawnAttributes attributes(/*new_session=*/true);
  return spawn(command, actions, attributes);
}

StreamingChild spawn_streaming(const Command& command) {
  FileActions actions;
  std::vector<Fd> child_ends;
  Pipe out = make_pipe();
  Pipe err = make_pipe();
  actions.dup_to(out.write, STDOUT_FILENO);
  actions.dup_to(err.write, STDERR_FILENO);
  child_ends.push_back(std::move(out.write));
  child_ends.push_back(std::move(err.write));
  if (command.cwd) actions.chdir(*command.cwd);
  actions.close_the_rest();
  SpawnAttributes attributes(/*new_session=*/false);
  StreamingChild child;
  child.pid = spawn(command, actions, attributes);
  child.out = std::move(out.read);
  child.err = std::move(err.read);
  return child;
}

ConversingChild spawn_conversing(const Command& command, const std::optional<std::filesystem::path>& stderr_file) {
  FileActions actions;
  std::vector<Fd> child_ends;
  Pipe in = make_pipe();
  Pipe out = make_pipe();
  in.read = above_std(std::move(in.read));
  out.write = above_std(std::move(out.write));
  actions.dup_to(in.read, STDIN_FILENO);
  actions.dup_to(out.write, STDOUT_FILENO);
  Fd log;
  if (stderr_file) {
    int fd = env().open(stderr_file->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) log = above_std(Fd(fd));
  }
  if (log) {
    actions.dup_to(log, STDERR_FILENO);
  } else {
    actions.null_to(STDERR_FILENO);
  }
  child_ends.push_back(std::move(in.read));
  child_ends.push_back(std::move(out.write));
  if (command.cwd) actions.chdir(*command.cwd);
  actions.close_the_rest();
  SpawnAttributes attributes(/*new_session=*/false);
  ConversingChild child;
  child.pid = spawn(command, actions, attributes);
  child.in = std::move(in.write);
  child.out = std::move(out.read);
  return child;
}

int wait_exit_code(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail_errno("waiting for the command", errno);
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

void kill_process_tree(int pid) {
  if (pid <= 0) return;  // never kill(0) or kill(-1)
  // Rounds: what forks while the tree is ended shows up in the next walk.
  for (int round = 0; round < 10; ++round) {
    const std::vector<int> below = descendants_of(pid);
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);  // in case it left its group
    for (int child : below) {
      ::kill(-child, SIGKILL);  // a child that made a session of its own leads a group
      ::kill(child, SIGKILL);
    }
    if (below.empty()) return;
  }
}

}  // namespace zenip::process
