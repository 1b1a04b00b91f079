/*
 * Runs a headless browser as a child process and exchanges JSON messages with it over two pipes,
 * each message ended by a zero byte. The constructor makes a temporary profile and spawns the
 * browser; a call then sends a numbered request and reads until the answer with that number comes.
 * Events that arrive meanwhile are queued in the shared state, where a later wait looks first. One
 * deadline, fixed at construction, bounds all waiting for messages. The destructor ends the
 * browser before it removes the profile.
 */
#include "browser/devtools_pipe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"

extern char** environ;

namespace zenip::browser {
namespace {

using Clock = std::chrono::steady_clock;

// A descriptor moved to 5 or above, close-on-exec, so the spawn's dup2 onto 3 and 4
// never meets itself (a dup2 onto the same number would keep close-on-exec set).
fs::OwnedFd high_fd(int fd) {
  // Takes ownership at once, so the old number is closed on return and also when the duplication
  // fails.
  fs::OwnedFd original(fd);
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 5);
  if (moved < 0) throw Error::from_errno(errno);
  return fs::OwnedFd(moved);
}

struct PipeEnds {
  fs::OwnedFd read, write;
};

// A new pipe may get 3 or 4 itself, so both ends are moved up. Each end has an owner at every
// step, so a failure halfway closes the rest.
PipeEnds make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw Error::from_errno(errno);
  fs::OwnedFd read_end(fds[0]);
  fs::OwnedFd write_end(fds[1]);
  return {high_fd(read_end.release()), high_fd(write_end.release())};
}

// The call to mkdtemp writes the chosen name over the six X characters, so `pattern` must be a
// writable string and holds the real folder afterwards.
std::filesystem::path make_profile_folder() {
  std::string pattern = (fs::temp_directory_path() / "zenip-browser-XXXXXX").string();
  if (os::mkdtemp(pattern.data()) == nullptr) {
    throw Error("creating a browser profile in " + fs::temp_directory_path().string(), Error::from_errno(errno));
  }
  return pattern;
}

// With the debugging pipe switch the browser reads commands from descriptor 3 and writes answers
// to 4, the numbers `spawn` sets up.
std::vector<std::string> browser_arguments(const std::filesystem::path& program, const std::filesystem::path& profile) {
  std::vector<std::string> args = {
      program.string(),          "--headless",           "--remote-debugging-pipe",
      "--user-data-dir=" + profile.string(), "--no-first-run", "--no-default-browser-check",
      "--disable-gpu",           "--disable-extensions", "--disable-sync",
      "--disable-background-networking", "--disable-component-update", "--disable-dev-shm-usage",
      "--hide-scrollbars",       "--mute-audio",
  };
  // Chromium refuses to run its sandbox as root; a root user has nothing to protect from it.
  if (::geteuid() == 0) args.emplace_back("--no-sandbox");
  args.emplace_back("about:blank");
  return args;
}

// Returns the last line only: "a\nb\n" gives "b". The trailing line breaks go first, else the
// search would stop at the final one and give an empty text. A log that does not exist gives an
// empty text too.
std::string last_lines(const std::filesystem::path& log) {
  auto text = fs::read_file_if_exists(log).value_or("");
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (auto at = text.rfind('\n'); at != std::string::npos) text = text.substr(at + 1);
  return text;
}

}  // namespace

struct DevtoolsBrowser::State {
  std::filesystem::path program;
  std::filesystem::path profile;
  Clock::time_point deadline;
  pid_t pid = -1;
  // True once waitpid has collected the child; it must not be waited for again after that.
  bool reaped = false;
  fs::OwnedFd to_browser;
  fs::OwnedFd from_browser;
  // Bytes read but not yet returned, possibly ending in the middle of a message.
  std::string buffer;
  // Events read while something else was awaited, in order of arrival.
  std::deque<json::value> events;
  std::uint64_t next_id = 1;

  void spawn() {
    PipeEnds commands = make_pipe();
    PipeEnds answers = make_pipe();
    const auto args = browser_arguments(program, profile);
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn is
    // done.
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string log = (profile / "browser.log").string();
    // The browser's log is made here, through the Env, and handed to the child as its output.
    const int log_fd = os::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log_fd < 0) throw Error("starting " + program.string(), Error::from_errno(errno));
    const fs::OwnedFd output = high_fd(log_fd);

    // The actions run in this order in the child: 2 is copied from 1, so 1 must point to the log
    // first. A dup2 copy loses close-on-exec, so 0 to 4 survive the exec while the parent's pipe
    // ends do not leak into the browser.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, commands.read.get(), 3);
    posix_spawn_file_actions_adddup2(&actions, answers.write.get(), 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 gives the child a group with its own pid as number, which lets `close_browser`
    // signal the browser's children too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    int failed = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The spawn returns its error number instead of setting errno, and leaves `pid` unspecified on
    // failure, so it is set back to "none".
    if (failed != 0) {
      pid = -1;
      throw Error("starting " + program.string(), Error::from_errno(failed));
    }
    // Only the parent's ends are kept. The child's ends close on return, so reading reports end of
    // file once the browser is gone.
    to_browser = std::move(commands.write);
    from_browser = std::move(answers.read);
  }

  // Builds the error for the caller to throw. The wait does not block, as the process may still be
  // on its way out; `close_browser` collects it then.
  Error ended_early() {
    std::string detail = last_lines(profile / "browser.log");
    int status = 0;
    if (!reaped && ::waitpid(pid, &status, WNOHANG) == pid) reaped = true;
    return Error("the browser " + program.string() + " ended before it drew the diagram" +
                 (detail.empty() ? std::string() : ": " + detail));
  }

  void send(std::string_view text) {
    std::string message(text);
    message.push_back('\0');
    if (fs::write_all(to_browser.get(), message) != 0) throw ended_early();
  }

  // The next whole message from the browser.
  json::value receive() {
    while (true) {
      // One read can bring several messages or part of one. After {"id":1}, a zero byte and {"me,
      // the first call returns the object and {"me stays for the next read to complete.
      if (auto end = buffer.find('\0'); end != std::string::npos) {
        std::string text = buffer.substr(0, end);
        buffer.erase(0, end + 1);
        return json::parse(text);
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::steady_now()).count();
      if (left <= 0) throw Error("the browser took too long to draw the diagram");
      pollfd wait{from_browser.get(), POLLIN, 0};
      // seam: timed wait: a slice of the deadline, looked at again on the Env's clock
      int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000)));
      if (ready < 0 && errno != EINTR) throw Error::from_errno(errno);
      // A slice that ran out or a signal leads back to the deadline check: with 2500 ms left, the
      // waits are about 1000, 1000 and 500 ms.
      if (ready <= 0) continue;
      char chunk[65536];
      ssize_t got = fs::read_some(from_browser.get(), chunk, sizeof chunk);
      if (got <= 0) throw ended_early();
      buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // After the request to close, the browser gets up to 100 checks 20 ms apart, about two seconds.
  // Then the whole group is killed, which also ends children that outlived it.
  void close_browser() {
    if (pid <= 0) return;
    if (!reaped && to_browser) {
      // Asks politely first, so the profile is written out and the children end.
      try {
        // Requests count from 1, so id 0 belongs to no call; this answer is never read.
        std::string close = R"({"id":0,"method":"Browser.close"})";
        close.push_back('\0');
        (void)fs::write_all(to_browser.get(), close);
      } catch (...) {
      }
      to_browser.reset();
      for (int i = 0; i < 100 && !reaped; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) reaped = true;
        else clock::sleep_for(std::chrono::milliseconds(20));
      }
    }
    ::kill(-pid, SIGKILL);
    if (!reaped) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      reaped = true;
    }
  }
};

DevtoolsBrowser::DevtoolsBrowser(const std::filesystem::path& program, Clock::time_point deadline)
    : state_(std::make_unique<State>()) {
  state_->program = program;
  state_->deadline = deadline;
  state_->profile = make_profile_folder();
  // The destructor does not run when the constructor throws, so the profile folder has to be
  // removed here.
  try {
    state_->spawn();
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(state_->profile, ignored);
    throw;
  }
}

DevtoolsBrowser::~DevtoolsBrowser() {
  state_->close_browser();
  std::error_code ignored;
  fs::remove_all(state_->profile, ignored);
}

json::value DevtoolsBrowser::call(std::string_view method, json::object params, std::string_view session) {
  const std::uint64_t id = state_->next_id++;
  json::object message;
  message["id"] = id;
  message["method"] = method;
  message["params"] = std::move(params);
  if (!session.empty()) message["sessionId"] = session;
  state_->send(json::to_compact(message));
  while (true) {
    json::value answer = state_->receive();
    const auto& object = answer.as_object();
    const auto* answered = object.if_contains("id");
    // A message without an id is an event, kept for `wait_event`.
    if (answered == nullptr) {
      state_->events.push_back(std::move(answer));
      continue;
    }
    if (!answered->is_number() || answered->to_number<std::uint64_t>() != id) continue;
    if (const auto* error = object.if_contains("error")) {
      const auto* text = error->is_object() ? error->as_object().if_contains("message") : nullptr;
      throw Error(std::string(method) + " failed in the browser",
                  Error(text != nullptr && text->is_string() ? std::string(text->as_string()) : json::to_compact(*error)));
    }
    const auto* result = object.if_contains("result");
    return result != nullptr ? *result : json::value(json::object());
  }
}

json::value DevtoolsBrowser::wait_event(std::string_view method, std::string_view session) {
  auto matches = [&](const json::value& event) {
    const auto& object = event.as_object();
    const auto* name = object.if_contains("method");
    const auto* from = object.if_contains("sessionId");
    return name != nullptr && name->is_string() && name->as_string() == method &&
           (session.empty() || (from != nullptr && from->is_string() && from->as_string() == session));
  };
  // The event may have come in while a call was reading its answer, so the queue is searched
  // before the pipe. Without this, the wait could run into the deadline.
  for (auto it = state_->events.begin(); it != state_->events.end(); ++it) {
    if (matches(*it)) {
      json::value event = std::move(*it);
      state_->events.erase(it);
      const auto* params = event.as_object().if_contains("params");
      return params != nullptr ? *params : json::value(json::object());
    }
  }
  while (true) {
    json::value event = state_->receive();
    if (!event.is_object() || event.as_object().contains("id")) continue;
    if (!matches(event)) {
      state_->events.push_back(std::move(event));
      continue;
    }
    const auto* params = event.as_object().if_contains("params");
    return params != nullptr ? *params : json::value(json::object());
  }
}

std::string decode_base64(std::string_view text) {
  auto value_of = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) throw Error("the browser sent invalid base64");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // Four characters carry 6 bits each and give three bytes, one fewer per "=". "QQ==" has the
  // values 16, 16, 0, 0, so the bits are 0x410000 and only 0x41, "A", is written.
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      // Padding counts only in the last two places of the last group; anywhere else "=" has no
      // value and is refused, as is a character after it.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0 || (v[k] = value_of(c)) < 0) throw Error("the browser sent invalid base64");
    }
    unsigned bits = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
    out.push_back(static_cast<char>(bits >> 16));
    if (padding < 2) out.push_back(static_cast<char>((bits >> 8) & 0xff));
    if (padding < 1) out.push_back(static_cast<char>(bits & 0xff));
  }
  return out;
}

}  // namespace zenip::browser
