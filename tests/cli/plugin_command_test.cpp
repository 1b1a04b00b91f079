// `zenip plugin new` as a user runs it: it writes the plugin without a server and
// prints what it wrote.
#include <gtest/gtest.h>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"

namespace zenip {
namespace {

// Runs the built program as a child process inside a temporary directory and checks its exit code,
// the JSON on stdout and the error text on stderr. The two runs of the test share one directory,
// so the second one meets the folder the first one filled.
process::Result run_in(const testing::TempDir& dir, const std::vector<std::string>& args) {
  process::Command command;
  command.argv = {ZENIP_BINARY};
  command.argv.insert(command.argv.end(), args.begin(), args.end());
  // The home lies inside the same temporary directory, so the later look for a socket file under
  // "home" checks the place this run would use.
  command.env["ZENIP_HOME"] = (dir / "home").string();
  command.cwd = dir.path();
  command.timeout = std::chrono::seconds(30);
  return process::run(command);
}

TEST(PluginCommand, NewWritesThePluginWithoutAServer) {
  testing::TempDir dir;
  auto result = run_in(dir, {"plugin", "new", "docs/tools/cards", "--fence", "cards"});
  ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
  auto answer = json::parse(result.stdout_text);
  EXPECT_EQ(answer.at("id"), "cards");
  EXPECT_EQ(std::string(answer.at("dir").as_string()), (dir / "docs" / "tools" / "cards").string());
  ASSERT_EQ(answer.at("files").as_array().size(), 5u);
  EXPECT_EQ(answer.at("files").as_array()[0], "docs/tools/cards/zenip-plugin.toml");
  EXPECT_TRUE(std::string(answer.at("next").as_string()).ends_with("Then write a ```cards block into a page."));
  EXPECT_FALSE(std::filesystem::exists(dir / "home" / "zenip.sock"));

  // The same target without --fence: the files of the first run are enough to make it fail.
  auto again = run_in(dir, {"plugin", "new", "docs/tools/cards"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.stderr_text.find("docs/tools/cards exists and is not empty"), std::string::npos) << again.stderr_text;
}

}  // namespace
}  // namespace zenip
