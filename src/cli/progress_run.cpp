#include "cli/progress_run.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <memory>
#include <thread>

#include "core/env.hpp"
#include "core/fs.hpp"
#include "core/process.hpp"
#include "core/process_tree.hpp"
#include "core/record.hpp"
#include "core/text.hpp"
#include "model/decoded/decoded.hpp"
#include "model/catalogue/methods.hpp"
#include "model/progress/progress.hpp"
#include "model/progress/progress_params.hpp"
#include "progress/output_reader.hpp"
#include "progress/reader_text.hpp"
#include "progress/run_events.hpp"
#include "progress/run_log.hpp"
#include "progress/tail_lines.hpp"

namespace zenip::cli {
namespace {

// The readers and the run log (zenip::progress; cli::progress holds the parsed commands).
namespace follow = ::zenip::progress;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The size limit of a run's log: 1 GiB; ZENIP_RUN_LOG_MIB (a whole number of MiB)
// lets a test reach it without writing a gigabyte.
std::uint64_t run_log_limit() {
  std::uint64_t mib = 0;
  if (const char* env = std::getenv("ZENIP_RUN_LOG_MIB")) {
    const std::string_view text(env);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mib);
    if (error != std::errc{} || end != text.data() + text.size()) mib = 0;
  }
  if (mib == 0 || mib > (1ull << 40)) return follow::default_run_log_limit;
  return mib * 1024 * 1024;
}


constexpr auto tick_period = 500ms;
constexpr auto heartbeat = 5s;
constexpr auto request_limit = 10s;
constexpr auto retry_limit = 60s;
constexpr auto drain_time = 1s;
constexpr auto start_after = 30s;  // a server gone this long is started anew
constexpr auto stop_again_after = 10s;
constexpr std::size_t kept_limit = 200;

void note(const std::string& text) { (void)fs::write_all(STDERR_FILENO, "zenip: " + text + "\n"); }

// What the answer to `progress.start` gave.
struct StartedRun {
  std::string session;
  model::ProgressRun run;
};

// The run's connection to the server: sends with a time limit, reconnects.
class Reporter {
 public:
  explicit Reporter(std::optional<client::ServerConnection> connection) : connection_(std::move(connection)) {}

  json::value send_with_timeout(std::string_view method, json::value params) {
    if (!connection_) throw Error("no connection to the zenip server");
    connection_->set_timeout(request_limit);
    const auto started = clock::steady_now();
    try {
      return client::send_request(*connection_, method, std::move(params));
    } catch (const Error& failure) {
      if (failure.body() || clock::steady_now() - started < request_limit - 100ms) throw;
      throw Error("the zenip server did not answer within 10s");
    }
  }

  // One attempt: within 30 s of the loss a running server is looked for, later one is
  // started when none answers.
  bool reconnect(Clock::time_point lost_since) {
    try {
      const auto now = clock::steady_now();
      connection_ = now - lost_since < start_after && now >= lost_since ? client::connect_server()
                                                                       : client::connect_or_start_server();
      return true;
    } catch (const Error&) {
      return false;
    }
  }

  // For the last update and the end: retried for 60 seconds, reconnecting between tries.
  json::value send_retrying(std::string_view method, const json::value& params, Clock::time_point loss) {
    const auto started = clock::steady_now();
    while (true) {
      try {
        return send_with_timeout(method, params);
      } catch (const Error& failure) {
        if (failure.body() || clock::steady_now() - started >= retry_limit) throw;
      }
      while (true) {
        clock::sleep_for(500ms);
        if (reconnect(loss)) break;
        if (clock::steady_now() - started >= retry_limit) throw Error("the zenip server did not come back");
      }
    }
  }

 private:
  std::optional<client::ServerConnection> connection_;
};

class RunClient {
 public:
  RunClient(const ProgressRunInput& input, std::unique_ptr<follow::OutputReader> reader, Reporter& reporter)
      : input_(input), reader_(std::move(reader)), reporter_(reporter) {}

  int follow(std::optional<Error> unreachable) {
    announce(std::move(unreachable));
    if (run_ && run_->run.log) log_ = follow::RunLog::open(*run_->run.log, run_log_limit());
    try {
      start_producers();
    } catch (const Error& failure) {
      // A command that never started ends its run at once, with the reason, instead of
      // leaving the human a run that shows as running until it is found lost.
      if (run_) report_unstarted(failure.message());
      throw;
    }
    last_update_ = clock::steady_now() - heartbeat;
    auto next_tick = clock::steady_now();
    while (!finished_) {
      if (clock::steady_now() >= next_tick) {
        tick();
        next_tick = clock::steady_now() + tick_period;
        continue;
      }
      if (auto event = events_.wait_until(next_tick)) handle(std::move(*event));
    }
    return finish();
  }

 private:
  // Sends `progress.start`; any failure leaves the command running without a run.
  void announce(std::optional<Error> unreachable) {
    if (unreachable) {
      note("the run is not shown, " + unreachable->message() + "; the command runs anyway");
      return;
    }
    json::value answer;
    try {
      answer = reporter_.send_with_timeout(methods::progress_start.name, start_params());
    } catch (const Error& failure) {
      note("the run is not shown, " + failure.message() + "; the command runs anyway");
      return;
    }
    StartedRun started;
    const json::object* object = answer.if_object();
    if (object != nullptr) {
      if (const auto* session = object->if_contains("session"); session && session->is_string()) {
        started.session = std::string(session->as_string());
      }
    }
    const json::value* run = object != nullptr ? object->if_contains("run") : nullptr;
    with_context("reading the run", [&] { started.run = record::from_value<model::ProgressRun>(run ? *run : json::value()); });
    run_ = std::move(started);
  }

  json::value start_params() const {
    model::Start start;
    start.id = input_.id;
    start.title = input_.title;
    start.step = input_.step;
    if (input_.command) start.command = follow::quote_command_line(*input_.command);
    start.format = input_.format;
    start.thread = input_.thread;
    start.pid = static_cast<std::uint32_t>(::getpid());
    return model::with_who({input_.session, input_.caller, input_.as}, start);
  }

  void start_producers() {
    if (!input_.command) {
      pumps_open_ = 1;
      std::thread([this] { follow::pump_output(STDIN_FILENO, STDOUT_FILENO, events_); }).detach();
      return;
    }
    const std::string& program = input_.command->front();
    process::Command command;
    command.argv = *input_.command;
    if (!process::find_program(program)) throw Error("starting `" + program + "`", Error::from_errno(ENOENT));
    // What the command leaves behind when its parent ends (a daemon, a setsid child)
    // stays ours to end at a stop.
    process::adopt_orphans();
    process::StreamingChild child =
        with_context("starting `" + program + "`", [&] { return process::spawn_streaming(command); });
    child_ = child.pid;
    pumps_open_ = 2;
    std::thread([this, fd = std::make_shared<fs::OwnedFd>(std::move(child.out))] {
      follow::pump_output(fd->get(), STDOUT_FILENO, events_);
    }).detach();
    std::thread([this, fd = std::make_shared<fs::OwnedFd>(std::move(child.err))] {
      follow::pump_output(fd->get(), STDERR_FILENO, events_);
    }).detach();
    std::thread([this, pid = child.pid] {
      follow::RunEvent exited;
      exited.kind = follow::RunEvent::Kind::exited;
      try {
        exited.exit_code = process::wait_exit_code(pid);
      } catch (const Error& failure) {
        exited.failure = failure.message();
      }
      events_.push(std::move(exited));
    }).detach();
  }

  bool command_runs() const { return child_ && !exited_; }

  // Ends the command with everything it started: its tree, and what it left to us.
  void stop_command() {
    process::kill_process_tree(*child_);
    end_adopted();
  }
  void end_adopted() {
    if (child_) process::kill_adopted_children(*child_);
  }

  void handle(follow::RunEvent event) {
    switch (event.kind) {
      case follow::RunEvent::Kind::lines:
        take_batch(event);
        break;
      case follow::RunEvent::Kind::pump_ended:
        if (--pumps_open_ == 0) finished_ = true;
        break;
      case follow::RunEvent::Kind::exited:
        command_exited(event);
        break;
      case follow::RunEvent::Kind::interrupted:
        // Ctrl-C stops the command's tree; the outcome follows from its exit code.
        if (command_runs()) {
          stop_command();
        } else {
          end_adopted();
          finished_ = true;
        }
        break;
    }
  }

  void command_exited(const follow::RunEvent& event) {
    if (event.failure) throw Error(*event.failure);
    exited_ = true;
    exit_code_ = event.exit_code;
    drain_deadline_ = clock::steady_now() + drain_time;
  }

  // A batch as the pump cut it. Most hold no byte to clean: the log then takes the batch
  // whole, and each line is read where it lies.
  void take_batch(const follow::RunEvent& event) {
    if (event.ends.needs_cleaning) {
      follow::for_each_line(event.lines, event.ends, [&](std::string_view line) { take_raw_line(line); });
    } else {
      const auto count = static_cast<std::uint32_t>(event.ends.feeds.size());
      const std::uint32_t first = log_ ? log_->write_lines(event.lines, count) : 0;
      toned_.clear();
      reader_->read_batch(event.lines, event.ends, first, counts_, toned_);
      for (const auto& line : toned_) keep_toned(line.text, line.n, line.tone);
      tail_.add_batch(event.lines, event.ends);
    }
    tail_.keep();
    printed_ = true;
  }

  // One line of a batch that needs cleaning: only a line that needs it is copied.
  void take_raw_line(std::string_view raw) {
    const bool rewritten = follow::needs_cleaning(raw);
    if (rewritten) cleaned_ = follow::clean_output_line(std::string(raw));
    const std::string_view cleaned = rewritten ? std::string_view(cleaned_) : raw;
    read_line(cleaned, log_ ? log_->write_line(cleaned) : 0);
    // cleaned_ is written again by the next line that needs cleaning.
    if (rewritten) tail_.add_copy(cleaned); else tail_.add(cleaned);
  }

  // A cleaned line, numbered by the log, to the reader.
  void read_line(std::string_view cleaned, std::uint32_t n) {
    const std::uint8_t tone = reader_->read_line(cleaned, n, counts_);
    if (tone != follow::tone::ordinary) keep_toned(cleaned, n, tone);
  }

  // A line with a tone, kept to be sent.
  void keep_toned(std::string_view cleaned, std::uint32_t n, std::uint8_t tone) {
    model::ProgressLine line;
    line.n = n;
    line.text = std::string(text::first_chars(cleaned, 400));
    if (tone == follow::tone::passing) line.tone = "pass";
    if (tone == follow::tone::failing) line.tone = "fail";
    lines_.push_back(std::move(line));
    // Only the newest lines are ever sent: older ones go in batches, not one by one.
    if (lines_.size() >= 2 * model::progress_lines_kept) {
      lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(model::progress_lines_kept));
    }
  }

  void tick() {
    const auto now = clock::steady_now();
    if (drain_deadline_ && now >= *drain_deadline_) {
      finished_ = true;
      return;
    }
    if (stop_requested_at_ && now - *stop_requested_at_ >= stop_again_after && command_runs()) stop_command();
    if (log_) log_->flush();
    if (!run_) return;
    if (lost_since_) {
      if (!reporter_.reconnect(*lost_since_)) return;
      note("the server is back, the run reports again");
      lost_since_.reset();
      resend_kept();
      last_update_ = now - heartbeat;
    }
    if (printed_ || now - last_update_ >= heartbeat) send_update();
  }

  // The kept lines that have a line number go out again, in front of the new ones.
  void resend_kept() {
    std::vector<model::ProgressLine> again;
    for (const auto& line : kept_) {
      if (line.n != 0) again.push_back(line);
    }
    lines_.insert(lines_.begin(), again.begin(), again.end());
  }

  json::value update_params(const std::vector<model::ProgressLine>& lines, bool printed) const {
    model::UpdateParams params;
    params.session = run_->session;
    model::Update& update = params.update;
    update.id = run_->run.id;
    update.agent = run_->run.agent;
    update.step = run_->run.step;
    update.total = counts_.total;
    update.passed = counts_.passed;
    update.failed = counts_.failed;
    update.skipped = counts_.skipped;
    update.current = counts_.current;
    // The server keeps a run's first failures and newest lines: sending more would only
    // grow every update with the length of the run.
    const std::size_t failures = std::min(counts_.failures.size(), model::progress_failures_kept);
    update.failures.assign(counts_.failures.begin(), counts_.failures.begin() + static_cast<std::ptrdiff_t>(failures));
    const std::size_t newest = std::min(lines.size(), model::progress_lines_kept);
    update.lines.assign(lines.end() - static_cast<std::ptrdiff_t>(newest), lines.end());
    update.printed = printed;
    return record::to_value(params);
  }

  void send_update() {
    std::vector<model::ProgressLine> taken = std::move(lines_);
    lines_.clear();
    json::value answer;
    try {
      answer = reporter_.send_with_timeout(methods::progress_update.name, update_params(taken, printed_));
    } catch (const Error& failure) {
      if (!failure.body()) {
        note("lost the server (" + failure.message() +
             "); the command runs on, and the run reports once the server is back");
        lost_since_ = clock::steady_now();
        taken.insert(taken.end(), lines_.begin(), lines_.end());
        lines_ = std::move(taken);
        return;
      }
    }
    delivered(std::move(taken));
    const json::object* object = answer.if_object();
    const json::value* stop = object != nullptr ? object->if_contains("stop") : nullptr;
    if (stop != nullptr && stop->is_bool() && stop->as_bool() && !stop_requested_at_) human_stop();
  }

  void delivered(std::vector<model::ProgressLine> taken) {
    for (auto& line : taken) kept_.push_back(std::move(line));
    while (kept_.size() > kept_limit) kept_.pop_front();
    printed_ = false;
    last_update_ = clock::steady_now();
  }

  void human_stop() {
    stop_requested_at_ = clock::steady_now();
    if (command_runs()) {
      stop_command();
    } else {
      end_adopted();
      finished_ = true;
    }
  }

  void wait_for_exit() {
    while (command_runs()) {
      auto event = events_.wait_until(clock::steady_now() + 1h);
      if (event && event->kind == follow::RunEvent::Kind::exited) command_exited(*event);
    }
  }

  int finish() {
    wait_for_exit();
    reader_->finish(counts_);
    if (log_) log_->flush();
    using model::RunState;
    const RunState state = stop_requested_at_                                     ? RunState::stopped
                           : counts_.failed == 0 && (!exited_ || exit_code_ == 0) ? RunState::passed
                                                                                  : RunState::failed;
    if (run_) report_end(state);
    if (exited_) return exit_code_;
    return state == RunState::passed ? 0 : 1;
  }

  void report_end(model::RunState state) {
    const Clock::time_point loss = lost_since_.value_or(last_update_);
    if (lost_since_) resend_kept();
    try {
      reporter_.send_retrying(methods::progress_update.name, update_params(lines_, true), loss);
    } catch (const Error&) {
      // a last update that cannot be delivered is dropped without a word
    }
    try {
      reporter_.send_retrying(methods::progress_end.name, end_params(state), loss);
    } catch (const Error& failure) {
      note("could not end the run, " + failure.message());
    }
  }

  void report_unstarted(const std::string& reason) {
    model::End end;
    end.id = input_.id;
    if (input_.step) end.step = run_->run.step;
    end.state = model::RunState::failed;
    end.message = reason;
    try {
      reporter_.send_with_timeout(methods::progress_end.name, model::with_who({run_->session, input_.caller, input_.as}, end));
    } catch (const Error& failure) {
      note("could not end the run, " + failure.message());
    }
  }

  json::value end_params(model::RunState state) const {
    const bool with_tail = state != model::RunState::passed && counts_.failed == 0;
    std::string tail = tail_.joined();
    model::End end;
    end.id = input_.id;
    if (input_.step) end.step = run_->run.step;
    end.state = state;
    if (exited_) end.exit = exit_code_;
    if (state == model::RunState::stopped) end.message = "stopped by the human";
    if (with_tail) end.tail = std::move(tail);
    return model::with_who({run_->session, input_.caller, input_.as}, end);
  }

  const ProgressRunInput& input_;
  std::unique_ptr<follow::OutputReader> reader_;
  Reporter& reporter_;
  follow::RunEvents events_;
  follow::StepCounts counts_;
  std::optional<StartedRun> run_;
  std::optional<follow::RunLog> log_;
  std::optional<int> child_;
  int pumps_open_ = 0;
  std::vector<model::ProgressLine> lines_;
  std::deque<model::ProgressLine> kept_;
  follow::TailLines tail_;
  std::string cleaned_;  // the last line that needed cleaning
  std::vector<follow::TonedLine> toned_;  // a batch's lines with a tone
  bool printed_ = true;
  Clock::time_point last_update_;
  std::optional<Clock::time_point> lost_since_;
  std::optional<Clock::time_point> stop_requested_at_;
  bool exited_ = false;
  int exit_code_ = 0;
  std::optional<Clock::time_point> drain_deadline_;
  bool finished_ = false;

 public:
  // Ctrl-C becomes an event of the run (it reaches zenip only: the command runs in a
  // process group of its own).
  void watch_interrupts() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    std::thread([this, interrupt] {
      int received = 0;
      while (sigwait(&interrupt, &received) == 0) {
        follow::RunEvent event;
        event.kind = follow::RunEvent::Kind::interrupted;
        events_.push(std::move(event));
      }
    }).detach();
  }
};

}  // namespace

int run_progress_command(const ProgressRunInput& input, std::optional<client::ServerConnection> connection,
                         std::optional<Error> unreachable) {
  auto reader = follow::reader_for_format(input.format, input.junit);
  if (!reader) {
    throw Error("no format `" + input.format + "`; take one of " + std::string(follow::format_names));
  }
  ::signal(SIGPIPE, SIG_IGN);  // a closed terminal costs only the pass-through
  Reporter reporter(std::move(connection));
  // The client lives to the end of the process: the pumps may outlast the run.
  auto* client = new RunClient(input, std::move(reader), reporter);
  client->watch_interrupts();
  return client->follow(std::move(unreachable));
}

}  // namespace zenip::cli
