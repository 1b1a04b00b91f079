// A process that used the engine exits cleanly, also while an engine thread is kept
// by a long-lived handle, is running a script that has no deadline, is still starting
// the engine or is running its set-up. The cases run in
// a child copy of this test binary, since what they test is the end of a process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/process.hpp"
#include "js/engine_thread.hpp"

namespace zenip::js {
namespace {

const char* const exit_case_variable = "ZENIP_JS_EXIT_CASE";

std::string exit_case() {
  const char* value = std::getenv(exit_case_variable);
  return value ? value : "";
}

// Kept for the life of the process, as a process-wide slot keeps its engine thread.
std::shared_ptr<EngineThread>& kept_engine() {
  static std::shared_ptr<EngineThread> engine;
  return engine;
}

std::atomic<bool> spinning{false};

const char* const options_name = "exit-case-js";

// Whether a thread of this process bears `name`: the engine thread names itself first.
bool thread_named(const std::string& name) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

TEST(EngineExitChild, Run) {
  const std::string which = exit_case();
  if (which.empty()) GTEST_SKIP() << "runs only as the child of EngineExit";
  EngineThread::Options options;
  options.name = options_name;
  if (which == "setting-up") {
    // The process ends while the set-up runs a script that would never end.
    options.setup = [](Context& context) -> std::optional<std::string> {
      spinning = true;
      auto looped = context.evaluate("for (;;) {}", "setup.js");
      return looped ? std::nullopt : std::optional<std::string>(looped.error().description);
    };
    kept_engine() = EngineThread::start(std::move(options));
    while (!spinning) std::this_thread::yield();
    std::fflush(stdout);
    std::exit(0);
  }
  options.setup = [](Context& context) -> std::optional<std::string> {
    auto loaded = context.evaluate("var Loop = { spin() { for (;;) {} }, echo(t) { return t; } };", "loop.js");
    return loaded ? std::nullopt : std::optional<std::string>(loaded.error().description);
  };
  kept_engine() = EngineThread::start(std::move(options));
  if (which == "starting") {
    // The process ends as soon as the thread runs, while it starts the engine.
    while (!thread_named(options_name)) std::this_thread::yield();
    std::fflush(stdout);
    std::exit(0);
  }
  auto echoed = kept_engine()->call({"Loop", "echo"}, "ready", std::chrono::seconds(20));
  ASSERT_TRUE(echoed) << echoed.error().description;
  if (which == "busy") {
    // A caller left waiting on a script without a deadline when the process ends.
    std::thread([engine = kept_engine()] {
      engine->run([](Context& context) -> std::optional<std::string> {
        spinning = true;
        (void)context.call({"Loop", "spin"}, "");
        return std::nullopt;
      });
    }).detach();
    while (!spinning) std::this_thread::yield();
  }
}

TEST(EngineExit, TheProcessEndsCleanly) {
  for (const char* which : {"idle", "busy"}) {
    SCOPED_TRACE(which);
    process::Command command;
    command.argv = {"/proc/self/exe", "--gtest_filter=EngineExitChild.*"};
    command.env[exit_case_variable] = which;
    const process::Result result = process::run(command);
    EXPECT_EQ(result.exit_code, 0) << result.stdout_text << result.stderr_text;
    EXPECT_EQ(result.signal, std::nullopt);
    EXPECT_NE(result.stdout_text.find("[  PASSED  ] 1 test"), std::string::npos) << result.stdout_text;
  }
}

// A command can end as soon as it has asked for a checker: the engine may then be
// starting on its thread, or loading its script, while the process exits.
TEST(EngineExit, AProcessEndingWhileItsEngineStartsOrSetsUpEndsCleanly) {
  for (const char* which : {"starting", "setting-up"}) {
    for (int round = 0; round < 25; ++round) {
      SCOPED_TRACE(std::string(which) + " #" + std::to_string(round));
      process::Command command;
      command.argv = {"/proc/self/exe", "--gtest_filter=EngineExitChild.*"};
      command.env[exit_case_variable] = which;
      const process::Result result = process::run(command);
      ASSERT_EQ(result.signal, std::nullopt) << result.stderr_text;
      ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
      ASSERT_EQ(result.stderr_text.find("failed"), std::string::npos) << result.stderr_text;
    }
  }
}

}  // namespace
}  // namespace zenip::js
