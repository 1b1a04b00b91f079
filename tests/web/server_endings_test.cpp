// How the browser tests' servers end is part of what each test checks: the server the
// test starts and every one a script starts in its place must end well, however it was
// stopped (by the test's end, or by `zenip server stop` from a script), or the test that
// ran it fails. Real servers, ended each way.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

int running_pid(const WebServer& server) {
  return static_cast<int>(
      json::parse(zenip::testing::read_text(server.home() / "runtime.json")).at("pid").to_number<std::int64_t>());
}

// The server's stop as the harness makes it, or, with `times`, after a script started
// that many in its place; with `abort`, the last one ends by SIGABRT: from the test when
// the script has ended, or from the script itself while it runs.
enum class Abort { none, by_the_test, in_the_script };

void run_server(int times, Abort abort) {
  WebServer server;
  if (times > 0) {
    server.open(server.fixture_book(), "endings");  // a state for the script to edit
    std::vector<std::string> arguments{server.url, ZENIP_BINARY, server.home().string(), std::to_string(times)};
    if (abort == Abort::in_the_script) arguments.emplace_back("abort");
    run_browser_script("server_endings.mjs", arguments);
  }
  if (abort == Abort::by_the_test) ::kill(running_pid(server), SIGABRT);
}

// The failures the run gave, kept from the test running it.
std::string failures_of(int times, Abort abort) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                         &results);
    run_server(times, abort);
  }
  std::string messages;
  for (int i = 0; i < results.size(); ++i) messages += std::string(results.GetTestPartResult(i).message()) + "\n";
  return messages;
}

TEST(WebServerEnding, TheTestsServerEndingBySignalFailsTheTest) {
  EXPECT_THAT(failures_of(0, Abort::by_the_test), ::testing::HasSubstr("ended by signal 6"));
}

TEST(WebServerEnding, AServerAScriptStartedThatEndsBySignalAfterTheScriptFailsTheTest) {
  EXPECT_THAT(failures_of(1, Abort::by_the_test), ::testing::HasSubstr("started in the background) ended by signal 6"));
}

TEST(WebServerEnding, AServerAScriptStartedThatEndsBySignalWhileItRunsFailsTheTest) {
  // Its runtime.json left behind says so too.
  const std::string failures = failures_of(2, Abort::in_the_script);
  EXPECT_THAT(failures, ::testing::HasSubstr("started by a browser script) ended by signal 6"));
  EXPECT_THAT(failures, ::testing::HasSubstr("ended without removing its runtime.json"));
}

TEST(WebServerEnding, ServersStoppedByTheTestOrAScriptPass) {
  run_server(0, Abort::none);
  run_server(2, Abort::none);
}

}  // namespace
}  // namespace zenip::web::testing
