// A browser script that waits without end, or whose steps run past the time its test
// has, is stopped by its watchdog (browser.mjs), with what its steps saw and the wait it
// stood in named, instead of holding the test until the test's time limit ends it
// without a word.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/json.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

struct StuckCase {
  const char* how;
  const char* script_limit_ms;  // long for the waits the other limits stop
  const char* said;             // in the stopped step's failure
};

TEST(BrowserScriptWatchdog, AWaitWithoutEndStopsTheScriptNamingIt) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  const StuckCase cases[] = {
      {"call", "60000", "page.evaluate did not end in 2 s, in step waits_in_call; waiting for page.evaluate"},
      {"loop", "60000", "step waits_in_loop did not end in 4 s; waiting for nothing of the browser"},
      {"steps", "6000", "the script did not end in 6 s, in step waits_in_steps"},
  };
  for (const auto& stuck : cases) {
    SCOPED_TRACE(stuck.how);
    process::Command command;
    command.argv = {process::find_program("node")->string(), (script_folder() / "stuck.mjs").string(),
                    web_folder().string(), stuck.how};
    command.env["ZENIP_BROWSER_CALL_LIMIT_MS"] = "2000";
    command.env["ZENIP_BROWSER_STEP_LIMIT_MS"] = "4000";
    command.env["ZENIP_BROWSER_SCRIPT_LIMIT_MS"] = stuck.script_limit_ms;
    command.timeout = std::chrono::seconds(60);
    const auto result = process::run(command);
    EXPECT_EQ(result.exit_code, 3) << result.stdout_text << result.stderr_text;
    const auto seen = json::parse(result.stdout_text);
    EXPECT_EQ(json::to_compact(seen.at("opened")), "true");
    const auto failed = std::string(seen.at(std::string("waits_in_") + stuck.how).at("failed").as_string());
    EXPECT_NE(failed.find(stuck.said), std::string::npos) << failed;
    EXPECT_NE(result.stderr_text.find("stopped: "), std::string::npos) << result.stderr_text;
  }
}

}  // namespace
}  // namespace zenip::web::testing
