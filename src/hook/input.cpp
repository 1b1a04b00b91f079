#include "hook/input.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "agent/probe.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/text.hpp"

namespace zenip::hook {

namespace {

// The one-shot channel between the reader thread and the hook.
struct InputChannel {
  std::mutex mutex;
  std::condition_variable arrived;
  std::optional<std::string> text;
  bool closed = false;
};

void read_all_stdin(const std::shared_ptr<InputChannel>& channel) {
  std::string text;
  fs::read_all(STDIN_FILENO, text);  // a failed read keeps what came before it
  if (!text::is_valid_utf8(text)) text.clear();
  std::lock_guard hold(channel->mutex);
  channel->text = std::move(text);
  channel->closed = true;
  channel->arrived.notify_all();
}

// Whether the caller is done writing standard input: a pipe or socket it closed, or a
// regular file. The reader then reaches the end without blocking, however late it runs.
bool input_written_out() {
  struct stat status {};
  if (os::fstat(STDIN_FILENO, &status) != 0) return false;
  if (S_ISREG(status.st_mode)) return true;
  pollfd wait{STDIN_FILENO, POLLIN | POLLRDHUP, 0};
  if (::poll(&wait, 1, 0) != 1) return false;
  return (wait.revents & (POLLHUP | POLLRDHUP)) != 0;
}

}  // namespace

std::optional<json::value> read_hook_input(std::chrono::milliseconds deadline) {
  auto channel = std::make_shared<InputChannel>();
  try {
    std::thread(read_all_stdin, channel).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  std::optional<std::string> text;
  {
    std::unique_lock hold(channel->mutex);
    const auto read_out = [&] { return channel->closed; };
    // seam: timed wait: the caller's limit, on the system's clock
    if (!channel->arrived.wait_for(hold, deadline, read_out)) {
      // The deadline is for a caller that keeps standard input open, not for a reader
      // thread the machine has not run yet while the input lies written out.
      hold.unlock();
      const bool written_out = input_written_out();
      hold.lock();
      if (written_out) channel->arrived.wait(hold, read_out);
    }
    if (!channel->closed || !channel->text) return std::nullopt;
    text = std::move(channel->text);
  }
  try {
    return json::parse(*text);
  } catch (const Error&) {
    return json::value(nullptr);
  }
}

model::AgentIdentity hook_caller() {
  model::AgentIdentity caller;
  auto pane = agent::env_text("HERDR_PANE_ID");
  if (!pane) return caller;
  const char* herdr = std::getenv("HERDR_ENV");
  if (herdr != nullptr && std::string_view(herdr) == "1") caller.pane = std::move(pane);
  return caller;
}

}  // namespace zenip::hook
