// The tour's "Start the guide" in a real browser against a real `zenip server run`:
// herdr is off, so the guide is handed to a terminal (desktop actions off: logged), and
// the page says so with herdr's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"
#include "web_harness.hpp"

namespace zenip::web::testing {
namespace {

TEST(TourInTheBrowser, StartTheGuideSaysWhereTheGuideRuns) {
  if (auto missing = browser_missing()) GTEST_SKIP() << *missing;
  zenip::testing::ScopedEnv no_desktop("ZENIP_NO_DESKTOP", "1");
  WebServer server;
  process::Command create;
  create.argv = {ZENIP_BINARY, "tour", "create"};
  create.env["ZENIP_HOME"] = server.home().string();
  ASSERT_TRUE(process::run(create).success());
  const std::string book = server.open(server.home() / "tour" / "book", "tour");

  auto seen = run_browser_script("tour.mjs", {server.url, book});
  expect_steps(seen, {
      {"start_the_guide", R"j({"kinds":["claude","opencode","codex"],"state":"terminal",)j"
                          R"j("said":"The guide runs in a terminal window. zenip could not use herdr:"})j"},
  });
  EXPECT_EQ(zenip::testing::read_text(server.home() / "desktop.log"),
            "open guide " + (server.home() / "guide.command").string() + "\n");
}

}  // namespace
}  // namespace zenip::web::testing
