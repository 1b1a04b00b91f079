/*
 * Runs a plugin's child process and exchanges lines of JSON with it over two non-blocking pipes.
 * `start_server_half` spawns the child, hands its pid and pipe ends to a `ServerHalf`, and sends
 * "initialize" through the same `request` that later calls use. `request` numbers a message,
 * writes it with `send_line`, then takes lines from `next_line` until one carries its id. Output
 * read past a line stays in `buffered_` for the next call, so a reply that comes after its request
 * timed out is met and dropped by a later request.
 */
#include "plugin/server_half.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/home_path.hpp"
#include "core/log.hpp"
#include "core/process.hpp"
#include "core/text.hpp"
#include "core/build_info.hpp"

namespace zenip::plugin {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr std::size_t line_reader_chunk = 8192;

RequestFailure failure_text(std::string text) { return RequestFailure{false, std::move(text)}; }
RequestFailure timed_out_failure() { return RequestFailure{true, {}}; }

// Milliseconds left until the deadline for poll, at least 0.
int poll_wait_ms(SteadyClock::time_point deadline) {
  // The cast cuts fractions off: 1.7 ms left counts as 1, and the added 1 makes poll wait 2 ms
  // instead of waking just before the deadline. Longer waits are cut to a minute, which also keeps
  // the value within `int`; `wait_ready` then loops.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::steady_now()).count();
  if (left <= 0) return 0;
  return left > 60'000 ? 60'000 : int(left) + 1;
}

// Waits until `fd` is ready for `events`; false when the deadline passed.
bool wait_ready(int fd, short events, SteadyClock::time_point deadline) {
  while (true) {
    if (clock::steady_now() >= deadline) return false;
    pollfd pfd{fd, events, 0};
    // seam: timed wait: a slice of the deadline, looked at again on the Env's clock
    int n = ::poll(&pfd, 1, poll_wait_ms(deadline));
    // A closed or broken pipe also makes poll return a positive count, whatever `events` asks for,
    // so the caller's next read or write finds the end or the error.
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // let the read or write report it
  }
}

std::string system_text(int error) { return std::generic_category().message(error); }

// The failure text of an `error` member: its message when it is an object with a text
// `message`, else its compact JSON.
std::string error_reply_text(const json::value& error) {
  // {"message":"no file","code":2} gives `no file`, {"code":2} gives `{"code":2}`, and a plain
  // string keeps its JSON quotes.
  if (const auto* object = error.if_object()) {
    if (const auto* message = object->if_contains("message"); message && message->is_string())
      return std::string(message->as_string());
  }
  return json::to_compact(error);
}

}  // namespace

std::vector<std::string> server_command(const ServerSpec& server) {
  std::vector<std::string> argv;
  // Each element stays one argument, even with spaces in it, since no shell splits the words
  // again.
  for (const auto& element : server.command) argv.push_back(home_path::expanded_in_text(element));
  return argv;
}

// Takes over the child and both pipe ends. Without O_NONBLOCK a read or write could block past the
// deadline; with it they report EAGAIN and the wait moves to `wait_ready`. The flags already set
// are kept.
ServerHalf::ServerHalf(int pid, fs::OwnedFd in, fs::OwnedFd out, std::uint64_t stamp)
    : pid_(pid), in_(std::move(in)), out_(std::move(out)), stamp_(stamp) {
  ::fcntl(in_.get(), F_SETFL, ::fcntl(in_.get(), F_GETFL) | O_NONBLOCK);
  ::fcntl(out_.get(), F_SETFL, ::fcntl(out_.get(), F_GETFL) | O_NONBLOCK);
}

ServerHalf::~ServerHalf() {
  // The kill must come before the wait, which would otherwise last as long as the child chooses to
  // run.
  process::kill_process_tree(pid_);
  try {
    process::wait_exit_code(pid_);
  } catch (const Error&) {
    // Already reaped elsewhere: nothing is left to wait for.
  }
}

std::expected<void, RequestFailure> ServerHalf::send_line(const std::string& line, SteadyClock::time_point deadline) {
  // Writing to a pipe whose reader has gone raises SIGPIPE, which by default ends the whole
  // process; held back, it leaves an ordinary write error to report.
  process::SigpipeBlock no_sigpipe;
  std::size_t written = 0;
  while (written < line.size()) {
    // A pipe may take just part of a long line, so each round offers what is still unwritten.
    ssize_t n = fs::write_some(in_.get(), std::string_view(line).substr(written));
    if (n > 0) {
      written += std::size_t(n);
      continue;
    }
    if (n < 0 && errno == EAGAIN) {
      if (!wait_ready(in_.get(), POLLOUT, deadline)) return std::unexpected(timed_out_failure());
      continue;
    }
    // A write of 0 bytes sets no errno, so EIO stands in for it.
    return std::unexpected(failure_text(fmt::format("writing to the plugin: {}", system_text(n < 0 ? errno : EIO))));
  }
  return {};
}

std::expected<std::optional<std::string>, RequestFailure> ServerHalf::next_line(SteadyClock::time_point deadline) {
  while (true) {
    // The buffer is searched before the pipe is read, because one chunk can hold several lines:
    // "a\r\nb" yields "a" now, and "b" waits for its line feed or the end of the output.
    if (auto end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
    if (ended_) {
      // Text after the last line feed is handed out once as a final line; later calls then find
      // the buffer empty and return none.
      if (buffered_.empty()) return std::optional<std::string>();
      std::string last = std::move(buffered_);
      // A moved-from string has unspecified content, so it is emptied explicitly.
      buffered_.clear();
      return last;
    }
    char chunk[line_reader_chunk];
    ssize_t n = fs::read_some(out_.get(), chunk, sizeof chunk);
    if (n > 0) {
      buffered_.append(chunk, std::size_t(n));
    } else if (n == 0) {
      ended_ = true;
    } else if (errno == EAGAIN) {
      if (!wait_ready(out_.get(), POLLIN, deadline)) return std::unexpected(timed_out_failure());
    } else {
      return std::unexpected(failure_text(fmt::format("reading from the plugin: {}", system_text(errno))));
    }
  }
}

std::expected<json::value, RequestFailure> ServerHalf::request(std::string_view method, const json::value& params,
                                                               SteadyClock::time_point deadline) {
  // Ids are "1", "2" and so on, unique within this half, which is what lets an answer be told from
  // a late one.
  const std::string id = std::to_string(++counter_);
  json::object request;
  request["id"] = id;
  request["method"] = method;
  request["params"] = params;
  if (auto sent = send_line(json::to_compact(request) + "\n", deadline); !sent) return std::unexpected(sent.error());
  while (true) {
    auto line = next_line(deadline);
    if (!line) return std::unexpected(line.error());
    if (!*line) return std::unexpected(failure_text("the plugin exited"));
    if (!text::is_valid_utf8(**line)) {
      return std::unexpected(failure_text("reading from the plugin: stream did not contain valid UTF-8"));
    }
    json::value reply;
    try {
      reply = json::parse(**line);
    } catch (const Error&) {
      log::debug("zenip::plugin::host", "plugin wrote a line that is not JSON: {}", **line);
      continue;
    }
    const auto* object = reply.if_object();
    if (!object) continue;
    const auto* reply_id = object->if_contains("id");
    // Passes over messages without an id and answers to earlier requests that timed out.
    if (!reply_id || !reply_id->is_string() || reply_id->as_string() != id) continue;
    // `error` is looked at first, so a reply that holds both members fails.
    if (const auto* error = object->if_contains("error")) return std::unexpected(failure_text(error_reply_text(*error)));
    const auto* result = object->if_contains("result");
    return result ? *result : json::value(nullptr);
  }
}

// `entry.manifest.server` must hold a value, as it is dereferenced unchecked. `limit` starts
// counting once the child is spawned.
std::expected<std::unique_ptr<ServerHalf>, std::string> start_server_half(
    const PluginEntry& entry, const std::optional<std::filesystem::path>& log_folder, std::uint64_t stamp,
    std::chrono::milliseconds limit) {
  const std::string& id = entry.manifest.id;
  process::Command command;
  command.argv = server_command(*entry.manifest.server);
  command.cwd = entry.dir;
  std::optional<std::filesystem::path> log_file;
  if (log_folder) {
    std::error_code error;
    fs::create_directories(*log_folder, error);
    // A log folder that cannot be created leaves `log_file` unset, and the plugin is started all
    // the same.
    if (!error) log_file = *log_folder / fmt::format("plugin-{}.log", id);
  }
  process::ConversingChild child;
  try {
    // An empty command takes the same path as a failed spawn, so both give the "could not be
    // started" text.
    if (command.argv.empty() || command.argv[0].empty()) throw Error("No such file or directory");
    child = process::spawn_conversing(command, log_file);
  } catch (const Error& error) {
    const auto& chain = error.chain();
    return std::unexpected(
        fmt::format("plugin `{}` could not be started: {}", id, chain.empty() ? error.message() : chain.back()));
  }
  // From here the half owns the child, so each failing return below also kills and reaps it.
  auto half = std::make_unique<ServerHalf>(child.pid, std::move(child.in), std::move(child.out), stamp);
  json::object params;
  params["protocol"] = 1;
  params["zenip"] = build::version;
  params["plugin"] = id;
  auto answer = half->request("initialize", params, clock::steady_now() + limit);
  if (!answer) {
    if (answer.error().timed_out) return std::unexpected(fmt::format("plugin `{}` did not initialize in time", id));
    return std::unexpected(answer.error().text);
  }
  return half;
}

}  // namespace zenip::plugin
