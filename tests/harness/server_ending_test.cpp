// How a test's server ends is part of what the test checks: a server that crashes, is
// killed without the test saying so where it starts it, or ends with a code the test
// never looked at fails the test that ran it, however the test stopped it. Real
// servers, ended each way.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "core/process.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::testing {
namespace {

// A server on a fresh home, listening, then ended by `signal` (0: by the end of its scope).
void run_server_ended_by(int signal, ServerProcess::Ending ending) {
  TempDir dir;
  ServerProcess server(dir / "home", {}, {"server", "run"}, ZENIP_BINARY, ending);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  if (signal != 0) server.signal(signal);
}

// An abort, as the C library's heap checks end a process (SIGSEGV sent from outside is
// no fault: the JavaScript engine's handler may take it and go on).
void crashed_server() { run_server_ended_by(SIGABRT, ServerProcess::Ending::clean); }
void killed_server_it_did_not_say_it_kills() { run_server_ended_by(SIGKILL, ServerProcess::Ending::clean); }
void crashed_server_it_may_kill() { run_server_ended_by(SIGABRT, ServerProcess::Ending::killed_on_purpose); }

// A server that cannot start (its address is no web address) ends with exit code 1.
std::map<std::string, std::string> unusable_url() { return {{"ZENIP_URL", "ftp://example.org"}}; }

// A test that never takes that code does not see it.
void refused_server_whose_code_is_not_taken() {
  TempDir dir;
  ServerProcess server(dir / "home", unusable_url());
  EXPECT_FALSE(server.wait_listening()) << server.log();
}

TEST(ServerEnding, AServerThatCrashesFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(crashed_server(), "ended by signal 6");
}

TEST(ServerEnding, AServerKilledByATestThatDidNotSaySoFailsIt) {
  EXPECT_NONFATAL_FAILURE(killed_server_it_did_not_say_it_kills(), "did not start it with Ending::killed_on_purpose");
}

TEST(ServerEnding, AServerAllowedToBeKilledStillFailsTheTestWhenItCrashes) {
  EXPECT_NONFATAL_FAILURE(crashed_server_it_may_kill(), "ended by signal 6");
}

TEST(ServerEnding, AnExitCodeOtherThanZeroThatTheTestNeverTookFailsIt) {
  EXPECT_NONFATAL_FAILURE(refused_server_whose_code_is_not_taken(), "ended with exit code 1");
}

TEST(ServerEnding, AServerKilledOnPurposeOrStoppedAtTheEndOfItsScopePasses) {
  run_server_ended_by(SIGKILL, ServerProcess::Ending::killed_on_purpose);
  run_server_ended_by(0, ServerProcess::Ending::clean);
  run_server_ended_by(SIGTERM, ServerProcess::Ending::clean);
  TempDir dir;
  ServerProcess refused(dir / "home", unusable_url());
  EXPECT_EQ(refused.wait_exit(), 1) << "a code the test took is the test's to judge";
}

// A server a command started in the background on a fresh home (`zenip open` starts
// one when none runs), found running there.
std::unique_ptr<ServerProcess> background_server(const TempDir& dir) {
  write_text(dir / "notes.md", "# Notes\n");
  process::Command status;
  status.argv = {ZENIP_BINARY, "open", (dir / "notes.md").string(), "--no-open"};
  status.env = {{"ZENIP_HOME", (dir / "home").string()}, {"ZENIP_URL", std::nullopt}, {"ZENIP_PORT", "0"},
                {"ZENIP_NO_DESKTOP", "1"}, {"ZENIP_NO_BROWSER", "1"}};
  status.timeout = std::chrono::seconds(60);
  const auto ran = process::run(status);
  EXPECT_TRUE(ran.success()) << ran.stderr_text;
  auto server = ServerProcess::running_on(dir / "home", dir / "home" / "zenip-server.log");
  EXPECT_NE(server, nullptr) << "no server runs on " << (dir / "home").string();
  return server;
}

void crashed_background_server() {
  TempDir dir;
  adopt_background_servers();
  auto server = background_server(dir);
  if (server) server->signal(SIGABRT);
}

// Its status cannot be taken where this binary is not its parent: what it left says.
void crashed_background_server_of_another_parent() {
  TempDir dir;
  const bool adopting = [] {
    int on = 0;
    return ::prctl(PR_GET_CHILD_SUBREAPER, &on) == 0 && on != 0;
  }();
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  auto server = background_server(dir);
  if (server) server->signal(SIGABRT);
  server.reset();
  if (adopting) adopt_background_servers();
}

TEST(ServerEnding, AServerStartedInTheBackgroundThatCrashesFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(crashed_background_server(), "started in the background) ended by signal 6");
}

TEST(ServerEnding, ABackgroundServerThatIsNoChildOfTheTestFailsItByTheFilesItLeft) {
  EXPECT_NONFATAL_FAILURE(crashed_background_server_of_another_parent(), "ended without removing its runtime.json");
}

TEST(ServerEnding, ABackgroundServerStoppedByTheCommandOrAtTheEndOfItsScopePasses) {
  TempDir dir;
  adopt_background_servers();
  {
    auto server = background_server(dir);
    process::Command stop;
    stop.argv = {ZENIP_BINARY, "server", "stop"};
    stop.env = {{"ZENIP_HOME", (dir / "home").string()}, {"ZENIP_URL", std::nullopt}};
    stop.timeout = std::chrono::seconds(60);
    EXPECT_TRUE(process::run(stop).success());
  }
  auto again = background_server(dir);
}

}  // namespace
}  // namespace zenip::testing
