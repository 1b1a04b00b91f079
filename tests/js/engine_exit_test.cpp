// A process that used the engine exits cleanly, also while an engine thread is kept
// by a long-lived handle or is running a script that has no deadline. The cases run in
// a child copy of this test binary, since what they test is the end of a process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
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

TEST(EngineExitChild, Run) {
  const std::string which = exit_case();
  if (which.empty()) GTEST_SKIP() << "runs only as the child of EngineExit";
  EngineThread::Options options;
  options.setup = [](Context& context) -> std::optional<std::string> {
    auto loaded = context.evaluate("var Loop = { spin() { for (;;) {} }, echo(t) { return t; } };", "loop.js");
    return loaded ? std::nullopt : std::optional<std::string>(loaded.error().description);
  };
  kept_engine() = EngineThread::start(std::move(options));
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

}  // namespace
}  // namespace zenip::js
