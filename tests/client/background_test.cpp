// The command a background start runs.
#include <gtest/gtest.h>

#include "client/background.hpp"
#include "support/scoped.hpp"

namespace zenip::client {
namespace {

TEST(BackgroundStart, ServerRunInTheHomeFolderWithPwd) {
  testing::ScopedEnv home("ZENIP_HOME", nullptr);
  process::Command command = background_server_command("/opt/zenip", "/users/ann/.config/zenip");
  EXPECT_EQ(command.argv, (std::vector<std::string>{"/opt/zenip", "server", "run"}));
  EXPECT_EQ(command.cwd, std::filesystem::path("/users/ann/.config/zenip"));
  EXPECT_EQ(command.env.at("PWD"), "/users/ann/.config/zenip");
  EXPECT_FALSE(command.env.contains("ZENIP_HOME"));
}

// An empty ZENIP_HOME names no home (the one rule of settings/home.hpp): the server
// started finds the default home as its starter did, and is told of no other.
TEST(BackgroundStart, AnEmptyZenipHomeIsHandedOnAsNone) {
  testing::ScopedEnv home("ZENIP_HOME", "");
  process::Command command = background_server_command("/opt/zenip", "/users/ann/.config/zenip");
  EXPECT_FALSE(command.env.contains("ZENIP_HOME"));
}

TEST(BackgroundStart, AHomeFromZenipHomeIsHandedOnAbsolute) {
  testing::ScopedEnv home("ZENIP_HOME", "rel/home");
  process::Command command = background_server_command("/opt/zenip", "/work/rel/home");
  EXPECT_EQ(command.env.at("ZENIP_HOME"), "/work/rel/home");
}

}  // namespace
}  // namespace zenip::client
