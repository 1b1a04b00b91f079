// The guard every test binary runs under: whatever a test started ends with the
// binary, however the binary ends. A helper (this binary again, running only the
// disabled helper test) starts a server-like daemon that detaches into a session of its
// own, and a tied child that lacks the run's mark; then it ends as the case says, and
// both must be gone soon after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/process.hpp"
#include "support/eventually.hpp"
#include "support/leftover_sweep.hpp"
#include "support/run_guard.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"
#include "support/tied_spawn.hpp"

namespace zenip::testing {
namespace {

using namespace std::chrono_literals;

// How the helper is told what to do: the folder for its files, and how to end.
constexpr const char* folder_variable = "ZENIP_GUARD_TEST_DIR";
constexpr const char* ending_variable = "ZENIP_GUARD_TEST_ENDING";

pid_t pid_in(const std::filesystem::path& file) { return static_cast<pid_t>(std::atol(read_text(file).c_str())); }

// The daemon: started through a shell that ends at once, in a session of its own, with
// an environment of only a long variable and then the run's mark, so that the mark
// lies beyond the first read of /proc/<pid>/environ.
void start_daemon(const std::filesystem::path& dir) {
  const std::string padding = "PADDING=" + std::string(20001, 'x');
  const std::string mark = std::string(run_mark_variable) + "=" + std::getenv(run_mark_variable);
  process::Command command;
  command.argv = {"/bin/sh", "-c",
                  "/usr/bin/env -i \"$1\" \"$2\" /usr/bin/setsid /bin/sh -c 'echo $$ > \"$0\"; exec /bin/sleep 600' "
                  "\"$3\" </dev/null >/dev/null 2>&1 &",
                  "sh", padding, mark, (dir / "daemon.pid").string()};
  process::run(command);
}

// The tied child: without the run's mark, so only the tie ends it when the helper is
// killed outright.
void start_tied(const std::filesystem::path& dir) {
  process::Command command;
  command.argv = {"/bin/sh", "-c", "echo $$ > \"$0\"; exec /bin/sleep 600", (dir / "tied.pid").string()};
  command.env[run_mark_variable] = std::nullopt;
  spawn_tied(command);
}

TEST(RunGuardHelper, DISABLED_StartsTwoAndEndsAsTold) {
  const char* folder = std::getenv(folder_variable);
  const char* ending = std::getenv(ending_variable);
  if (folder == nullptr || ending == nullptr) GTEST_SKIP() << "only as the helper of RunGuard's tests";
  const std::filesystem::path dir = folder;
  start_daemon(dir);
  start_tied(dir);
  ASSERT_TRUE(eventually([&] { return pid_in(dir / "daemon.pid") > 0 && pid_in(dir / "tied.pid") > 0; }));
  write_text(dir / "ready", "");
  // Until the test has seen both run and says go, or signals this process.
  eventually([&] { return std::filesystem::exists(dir / "go"); }, std::chrono::minutes(2));
  const std::string how = ending;
  if (how == "fail") ADD_FAILURE() << "failing as told";
  if (how == "exit") std::exit(3);
  // No core file left behind by the two that follow.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  // Raised, not called: this binary's abort() is SpiderMonkey's, which crashes instead.
  if (how == "abort") ::raise(SIGABRT);
  if (how == "crash") ::raise(SIGSEGV);
}

struct Ending {
  std::string how;  // the helper's ending once told to go
  int signal;       // sent by the test instead of the go; 0: none
  int exit_code;    // the helper's, 128 + the signal when one ended it
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.how << (ending.signal != 0 ? " by signal " + std::to_string(ending.signal) : "");
}

class RunGuard : public ::testing::TestWithParam<Ending> {};

TEST_P(RunGuard, WhatTheBinaryStartedEndsWithIt) {
  const Ending& ending = GetParam();
  TempDir dir;
  ServerProcess helper(dir / "helper",
                       {{folder_variable, dir.path().string()}, {ending_variable, ending.how}},
                       {"--gtest_filter=RunGuardHelper.DISABLED_StartsTwoAndEndsAsTold",
                        "--gtest_also_run_disabled_tests"},
                       std::filesystem::read_symlink("/proc/self/exe"));
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(dir / "ready"); })) << helper.log();
  const pid_t daemon = pid_in(dir / "daemon.pid");
  const pid_t tied = pid_in(dir / "tied.pid");
  ASSERT_TRUE(process_runs(daemon));
  ASSERT_TRUE(process_runs(tied));
  if (ending.signal != 0) {
    helper.signal(ending.signal);
  } else {
    write_text(dir / "go", "");
  }
  EXPECT_EQ(helper.wait_exit(), ending.exit_code) << helper.log();
  EXPECT_TRUE(eventually([&] { return !process_runs(daemon); })) << "the detached daemon " << daemon << " still runs";
  EXPECT_TRUE(eventually([&] { return !process_runs(tied); })) << "the tied child " << tied << " still runs";
  for (pid_t pid : {daemon, tied}) {
    if (process_runs(pid)) ::kill(pid, SIGKILL);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, RunGuard,
                         ::testing::Values(Ending{"return", 0, 0}, Ending{"fail", 0, 1}, Ending{"exit", 0, 3},
                                           Ending{"abort", 0, 128 + SIGABRT}, Ending{"crash", 0, 128 + SIGSEGV},
                                           Ending{"signalled", SIGTERM, 128 + SIGTERM},
                                           Ending{"signalled", SIGINT, 128 + SIGINT},
                                           Ending{"signalled", SIGKILL, 128 + SIGKILL}),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                           return info.param.signal == 0 ? info.param.how : "signal" + std::to_string(info.param.signal);
                         });

}  // namespace
}  // namespace zenip::testing
