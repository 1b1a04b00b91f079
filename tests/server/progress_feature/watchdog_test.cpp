// The watchdog of silent runs, the clean-up of old logs, and windows of a run's log.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "progress/run_log.hpp"
#include "progress/silent_run.hpp"
#include "server/progress_feature/progress_fixture.hpp"
#include "support/scoped.hpp"

namespace zenip::server::testing {
namespace {

namespace stdfs = std::filesystem;

// The id of a process that has ended and been reaped.
int ended_pid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

class Watchdog : public ProgressFixture {};

TEST_F(Watchdog, VerdictsFollowSilenceAndTheProcess) {
  zenip::testing::ScopedEnv limit("ZENIP_PROGRESS_SILENT_MS", nullptr);
  model::ProgressRun run;
  run.state = model::RunState::running;
  run.updated_at = time::Timestamp::from_unix(1000);
  run.pid = static_cast<std::uint32_t>(::getpid());
  using Kind = progress::SilentVerdict::Kind;
  auto at = [](std::int64_t s) { return time::Timestamp::from_unix(1000 + s); };
  EXPECT_EQ(progress::check_silent_run(run, at(10)).kind, Kind::nothing);
  EXPECT_EQ(progress::check_silent_run(run, at(45)).kind, Kind::flag);
  run.reconnecting = run.updated_at;
  EXPECT_EQ(progress::check_silent_run(run, at(45)).kind, Kind::nothing);
  EXPECT_EQ(progress::check_silent_run(run, at(3600)).message, "its command did not reach the server for an hour");
  run.pid = static_cast<std::uint32_t>(ended_pid());
  EXPECT_EQ(progress::check_silent_run(run, at(31)).message, "its command ended without a word");
  run.pid = 0;
  EXPECT_EQ(progress::check_silent_run(run, at(31)).kind, Kind::lose);
  run.pid.reset();
  EXPECT_EQ(progress::check_silent_run(run, at(99999)).kind, Kind::nothing);
  run.pid = 1;
  run.state = model::RunState::passed;
  EXPECT_EQ(progress::check_silent_run(run, at(99999)).kind, Kind::nothing);
}

TEST_F(Watchdog, TheLimitComesFromTheEnvironment) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"2000", 2000}, {"+5", 5}, {"-3", -3}, {"0", 0}, {"word", 30000}, {"", 30000}, {"99999999999999999999", 30000}};
  for (auto [value, limit] : cases) {
    zenip::testing::ScopedEnv env("ZENIP_PROGRESS_SILENT_MS", value);
    EXPECT_EQ(progress::silent_limit_ms(), limit) << value;
  }
  EXPECT_FALSE(progress::process_alive(0));
  EXPECT_FALSE(progress::process_alive(0x80000000ull));
  EXPECT_TRUE(progress::process_alive(static_cast<std::uint64_t>(::getpid())));
}

TEST_F(Watchdog, ASilentRunWhoseProcessEndedIsLost) {
  // The usual half minute: however slowly the test goes, the clock's move alone makes
  // the runs silent.
  zenip::testing::ScopedEnv limit("ZENIP_PROGRESS_SILENT_MS", nullptr);
  start("e2e", who(), static_cast<std::uint32_t>(ended_pid()));
  start("alive", who(), static_cast<std::uint32_t>(::getpid()));
  start("by-hand");
  driver.received();
  check_silent_runs(*driver.state);
  EXPECT_TRUE(driver.received().empty());  // nothing silent yet
  advance_clock(45);
  check_silent_runs(*driver.state);
  auto kept = runs();
  EXPECT_EQ(kept[0].state, model::RunState::lost);
  EXPECT_EQ(kept[0].message, "its command ended without a word");
  EXPECT_EQ(kept[0].steps[0].state, model::RunState::lost);
  EXPECT_FALSE(kept[0].pid);
  EXPECT_EQ(kept[1].state, model::RunState::running);
  EXPECT_EQ(kept[1].reconnecting, kept[1].updated_at);
  EXPECT_EQ(kept[2].state, model::RunState::running);  // no process: never touched
  auto events = driver.received();
  EXPECT_EQ(count_events<model::ProgressEnded>(events), 1u);
  update("alive");
  EXPECT_FALSE(runs()[1].reconnecting);
}

void back_date(const stdfs::path& path, std::int64_t seconds_ago) {
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ::time(nullptr) - seconds_ago;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(Watchdog, CleanUpRemovesWeekOldLogsAndTheFoldersItEmpties) {
  const stdfs::path progress = driver.home() / "progress";
  const stdfs::path old_folder = progress / "s1" / "e2e";
  const stdfs::path kept_folder = progress / "s2" / "lint";
  stdfs::create_directories(old_folder);
  stdfs::create_directories(kept_folder);
  for (auto [path, age] : std::initializer_list<std::pair<stdfs::path, std::int64_t>>{
           {old_folder / "2026-12-09-090000.log", 8 * 86400},
           {kept_folder / "old.txt", 8 * 86400},
           {kept_folder / "yesterday.log", 86400},
           {kept_folder / ".log", 8 * 86400}}) {
    std::ofstream(path) << "line\n";
    back_date(path, age);
  }
  clean_progress_logs();
  EXPECT_FALSE(stdfs::exists(progress / "s1"));
  EXPECT_TRUE(stdfs::exists(progress));
  EXPECT_TRUE(stdfs::exists(kept_folder / "old.txt"));
  EXPECT_TRUE(stdfs::exists(kept_folder / "yesterday.log"));
  EXPECT_TRUE(stdfs::exists(kept_folder / ".log"));
}

class LogWindows : public ProgressFixture {
 protected:
  stdfs::path write_log(const std::string& text) {
    stdfs::path path = driver.home() / "run.log";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string numbers(const LogPage& page) {
    std::string out;
    for (const auto& line : page.lines) out += std::to_string(line.n) + "=" + line.text + " ";
    return out;
  }
};

TEST_F(LogWindows, TailAroundAndAfterReadCompleteLinesOnly) {
  std::string text;
  for (int i = 1; i <= 20; ++i) text += "l" + std::to_string(i) + (i == 3 ? "\r\n" : "\n");
  const stdfs::path path = write_log(text + "half");
  LogPage tail = read_log_window(path, {}, 3);
  EXPECT_EQ(numbers(tail), "18=l18 19=l19 20=l20 ");
  EXPECT_EQ(tail.total, 20u);
  EXPECT_EQ(tail.offset, text.size());
  LogPage around = read_log_window(path, {LogWindow::Mode::around, 4, 0}, 3);
  EXPECT_EQ(numbers(around), "1=l1 2=l2 3=l3 ");
  around = read_log_window(path, {LogWindow::Mode::around, 10, 0}, 2);
  EXPECT_EQ(numbers(around), "5=l5 6=l6 ");
  EXPECT_EQ(around.total, 20u);
  // The writer finishes the half line and adds one: a reader at the cursor gets both.
  std::ofstream(path, std::ios::app) << " done\nl22\n";
  LogPage after = read_log_window(path, {LogWindow::Mode::after, tail.total, tail.offset}, 500);
  EXPECT_EQ(numbers(after), "21=half done 22=l22 ");
  EXPECT_EQ(after.total, 22u);
  // A log shorter than the cursor was replaced: its tail comes again.
  write_log("new\n");
  after = read_log_window(path, {LogWindow::Mode::after, 22, 500}, 500);
  EXPECT_EQ(numbers(after), "1=new ");
  EXPECT_EQ(read_log_window(driver.home() / "missing.log", {}, 10).total, 0u);
}

// A line of the long log below: its number, padded to 100 bytes.
std::string padded_line(std::uint32_t n) {
  std::string text = "line " + std::to_string(n) + " ";
  text.resize(99, '.');
  return text;
}

TEST_F(LogWindows, ALogPastItsLimitDropsItsOlderHalfAndKeepsItsNumbers) {
  const stdfs::path path = driver.home() / "progress" / "big.log";
  const std::uint64_t limit = progress::smallest_run_log_limit;
  auto log = progress::RunLog::open(path, limit);
  for (std::uint32_t n = 1; n <= 30000; ++n) ASSERT_EQ(log.write_line(padded_line(n)), n);
  log.flush();
  // A reader that has the first 30,000 lines (3 MB: nothing dropped yet).
  const LogPage before = read_log_window(path, {}, 1);
  ASSERT_EQ(before.total, 30000u);
  for (std::uint32_t n = 30001; n <= 90000; ++n) log.write_line(padded_line(n));
  log.flush();
  EXPECT_LE(stdfs::file_size(path), limit);

  const LogPage tail = read_log_window(path, {}, 2);
  EXPECT_EQ(numbers(tail), "89999=" + padded_line(89999) + " 90000=" + padded_line(90000) + " ");
  EXPECT_EQ(tail.total, 90000u);
  // The whole output up to line 90,000 is 90,000 lines of 100 bytes.
  EXPECT_EQ(tail.offset, 90000u * 100);
  // The start of the file tells what went; the lines after it keep their numbers.
  const LogPage start = read_log_window(path, {LogWindow::Mode::around, 1, 0}, 2);
  ASSERT_EQ(start.lines.size(), 2u);
  const std::uint32_t dropped = start.lines[0].n;
  EXPECT_GT(dropped, 30000u);
  EXPECT_EQ(start.lines[0].text, "[zenip] the first " + std::to_string(dropped) + " lines (" +
                                     std::to_string(std::uint64_t{dropped} * 100) +
                                     " bytes) were dropped: a run's log keeps its newest output, at most 4 MiB");
  EXPECT_EQ(start.lines[1].n, dropped + 1);
  EXPECT_EQ(start.lines[1].text, padded_line(dropped + 1));
  const LogPage middle = read_log_window(path, {LogWindow::Mode::around, 80005, 0}, 1);
  EXPECT_EQ(numbers(middle), "80000=" + padded_line(80000) + " ");
  // A reader whose lines were dropped since gets the tail; one past them goes on.
  const LogPage late = read_log_window(path, {LogWindow::Mode::after, before.total, before.offset}, 1);
  EXPECT_EQ(numbers(late), "90000=" + padded_line(90000) + " ");
  EXPECT_EQ(late.total, 90000u);
  log.write_line(padded_line(90001));
  log.flush();
  const LogPage next = read_log_window(path, {LogWindow::Mode::after, tail.total, tail.offset}, 10);
  EXPECT_EQ(numbers(next), "90001=" + padded_line(90001) + " ");
  EXPECT_EQ(next.offset, 90001u * 100);
  // Opened again, the log goes on with the next number.
  EXPECT_EQ(progress::RunLog::open(path, limit).lines(), 90001u);
}

// A batch of lines written whole gives the numbers that writing each line gives, and
// the same file, for batches below and above what the log gathers before it writes;
// past the limit its older half is dropped and the numbers kept as well.
TEST_F(LogWindows, ABatchWrittenWholeIsLoggedAsItsLinesAre) {
  const std::uint64_t limit = progress::smallest_run_log_limit;
  const stdfs::path line_path = driver.home() / "progress" / "by-line.log";
  const stdfs::path batch_path = driver.home() / "progress" / "by-batch.log";
  auto by_line = progress::RunLog::open(line_path, limit);
  auto by_batch = progress::RunLog::open(batch_path, limit);
  const auto write = [&](std::uint32_t from, std::uint32_t to, std::uint32_t batch_lines) {
    for (std::uint32_t first = from; first <= to; first += batch_lines) {
      std::string batch;
      std::uint32_t numbered = 0;
      for (std::uint32_t n = first; n < first + batch_lines; ++n) {
        batch += padded_line(n) + "\n";
        const std::uint32_t given = by_line.write_line(padded_line(n));
        if (n == first) numbered = given;
      }
      ASSERT_EQ(by_batch.write_lines(batch, batch_lines), numbered);
    }
    by_line.flush();
    by_batch.flush();
  };
  const auto bytes = [](const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  write(1, 10000, 250);      // 25 KB batches
  write(10001, 15000, 50);   // 5 KB batches, gathered
  write(15001, 25000, 1000); // 100 KB batches
  write(25001, 30000, 50);   // 3 MB in all: nothing dropped yet
  EXPECT_TRUE(bytes(batch_path) == bytes(line_path));
  write(30001, 45000, 1000);
  write(45001, 60000, 250);
  EXPECT_EQ(by_batch.lines(), 60000u);
  EXPECT_LE(stdfs::file_size(batch_path), limit);
  const LogPage tail = read_log_window(batch_path, {}, 1);
  EXPECT_EQ(numbers(tail), "60000=" + padded_line(60000) + " ");
  const LogPage start = read_log_window(batch_path, {LogWindow::Mode::around, 1, 0}, 2);
  ASSERT_EQ(start.lines.size(), 2u);
  EXPECT_EQ(start.lines[1].n, start.lines[0].n + 1);
  EXPECT_EQ(start.lines[1].text, padded_line(start.lines[1].n));
}

TEST_F(LogWindows, TheMethodFindsTheRunsLogThroughItsDocument) {
  StartedRun started = start("e2e");
  model::LogParams params{"d1", "e2e", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(handle_progress_log(*driver.state, params).total, 0u);  // no file yet
  stdfs::create_directories(stdfs::path(*started.run.log).parent_path());
  std::ofstream(*started.run.log) << "one\ntwo\n";
  EXPECT_EQ(numbers(handle_progress_log(*driver.state, params)), "1=one 2=two ");
  params.id = "lint";
  EXPECT_EQ(failure([&] { handle_progress_log(*driver.state, params); }), "no run `lint` with a log");
}

}  // namespace
}  // namespace zenip::server::testing
