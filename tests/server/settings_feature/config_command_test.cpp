// The `zenip config` commands as an agent runs them: with no server running, the first
// command starts one in the background, and the settings round-trip through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

struct CommandRun {
  int code = 0;
  std::string output;  // standard output and error together
};

CommandRun run_zenip(const stdfs::path& home, std::vector<std::string> args) {
  // No ZENIP_PORT: the port the settings show is the one of the file.
  ServerProcess command(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}, {"ZENIP_PORT", ""}}, std::move(args));
  int code = command.wait_exit();
  return {code, command.log()};
}

// Stops the background server however the test ends; it must end well (server_harness).
struct StopsServer {
  explicit StopsServer(stdfs::path at) : home(std::move(at)) { adopt_background_servers(); }
  stdfs::path home;
  ~StopsServer() {
    stop_background_server(home, [&] { run_zenip(home, {"server", "stop"}); });
  }
};

TEST(ConfigCommand, SetAndGetRoundTripThroughABackgroundServer) {
  TempDir dir;
  const stdfs::path home = dir / "home";
  StopsServer stops{home};
  // The background server takes its web port from the settings: a free one here.
  write_text(home / "config.toml", "[server]\nport = 0\n");

  CommandRun set = run_zenip(home, {"config", "set", "server.port", "4488"});
  ASSERT_EQ(set.code, 0) << set.output;
  EXPECT_TRUE(stdfs::exists(home / "zenip-server.log"));
  const std::string entry =
      "{\n  \"key\": \"server.port\",\n  \"value\": 4488,\n  \"source\": \"file\",\n  \"env\": \"ZENIP_PORT\"\n}\n";
  EXPECT_EQ(set.output, entry);
  CommandRun get = run_zenip(home, {"config", "get", "server.port"});
  EXPECT_EQ(get.code, 0) << get.output;
  EXPECT_EQ(get.output, entry);
  EXPECT_EQ(read_text(home / "config.toml"), "migrated = true\n\n[server]\nport = 4488\n");

  struct Refused {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Refused> refused = {
      {{"config", "set", "server.port", "-1"}, "server.port is a number of 0 or more"},
      {{"config", "set", "server.port", "65536"}, "server.port would make " + (home / "config.toml").string() +
                                                      " unreadable"},
      {{"config", "get", "server.prt"}, "there is no setting server.prt; `zenip config list` shows them all"},
  };
  for (const auto& r : refused) {
    CommandRun run = run_zenip(home, r.args);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_TRUE(run.output.starts_with("{\"error\":{\"code\":\"invalid_request\"")) << run.output;
    EXPECT_NE(run.output.find(r.message), std::string::npos) << run.output;
  }
  EXPECT_EQ(read_text(home / "config.toml"), "migrated = true\n\n[server]\nport = 4488\n");

  CommandRun command = run_zenip(home, {"config", "set", "agents.claude.command", "claude", "-p"});
  EXPECT_EQ(command.code, 0) << command.output;
  EXPECT_NE(read_text(home / "config.toml").find("[agents.claude]\ncommand = [\"claude\", \"-p\"]"),
            std::string::npos)
      << read_text(home / "config.toml");

  CommandRun unset = run_zenip(home, {"config", "unset", "server.port"});
  EXPECT_EQ(unset.code, 0) << unset.output;
  EXPECT_NE(unset.output.find("\"source\": \"default\""), std::string::npos) << unset.output;
}

// The marker `migrated` reads as the boolean the server writes and as the number older
// builds wrote; either way the rest of the file is honoured.
TEST(ConfigCommand, BothFormsOfTheMarkerRead) {
  for (const std::string marker : {"migrated = true", "migrated = 1", "migrated = false"}) {
    SCOPED_TRACE(marker);
    TempDir dir;
    const stdfs::path home = dir / "home";
    StopsServer stops{home};
    write_text(home / "config.toml", marker + "\n[server]\nport = 0\n[appearance]\ntheme = \"dark\"\n");
    CommandRun get = run_zenip(home, {"config", "get", "appearance.theme"});
    EXPECT_EQ(get.code, 0) << get.output;
    EXPECT_NE(get.output.find("\"value\": \"dark\""), std::string::npos) << get.output;
    EXPECT_NE(get.output.find("\"source\": \"file\""), std::string::npos) << get.output;
  }
}

}  // namespace
}  // namespace zenip::testing
