// Where the server works, and which commands may start one: the real `zenip` against
// a real server on a temporary home.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"
#include "support/tied_spawn.hpp"

namespace zenip {
namespace {

namespace stdfs = std::filesystem;
using testing::TempDir;
using testing::write_text;

// A home, a folder commands start in, and a book named `relbook` in each.
class ServerHome : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::adopt_background_servers();
    stdfs::create_directories(home());
    stdfs::create_directories(start());
    write_text(home() / "relbook" / "index.md", "# The home's book\n");
    write_text(start() / "relbook" / "index.md", "# The start folder's book\n");
  }

  stdfs::path home() const { return stdfs::canonical(dir_.path()) / "home"; }
  stdfs::path start() const { return stdfs::canonical(dir_.path()) / "start"; }

  std::map<std::string, std::optional<std::string>> env() const {
    return {{"ZENIP_HOME", home().string()}, {"HOME", dir_.path().string()},  {"ZENIP_PORT", "0"},
            {"ZENIP_NO_BROWSER", "1"},       {"ZENIP_NO_DESKTOP", "1"},       {"ZENIP_URL", std::nullopt},
            {"XDG_RUNTIME_DIR", (dir_ / "run").string()}, {"PWD", start().string()}};
  }

  process::Result zenip(std::vector<std::string> args,
                        const std::map<std::string, std::optional<std::string>>& more = {}) const {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env = env();
    for (const auto& [name, value] : more) command.env[name] = value;
    command.cwd = start();
    command.timeout = std::chrono::seconds(60);
    return process::run(command);
  }

  // The server's pid as `status` tells it.
  int running_pid() const {
    auto status = zenip({"--json", "status"});
    EXPECT_EQ(status.exit_code, 0) << status.stderr_text;
    json::value answer = json::parse_or_null(status.stdout_text);
    const auto* pid = answer.is_object() ? answer.as_object().if_contains("pid") : nullptr;
    return pid ? pid->to_number<int>() : -1;
  }

  // A server started in the background must end well (server_harness).
  void stop_server() const {
    testing::stop_background_server(home(), [&] {
      auto stopped = zenip({"server", "stop"});
      EXPECT_EQ(stopped.exit_code, 0) << stopped.stderr_text;
    });
    EXPECT_TRUE(testing::eventually([&] { return zenip({"status"}).stdout_text == "zenip server: not running\n"; }));
  }

  // The PWD a process was started with: what a background start hands the server.
  static std::vector<std::string> starting_pwd(int pid) {
    const std::string environ = testing::read_text("/proc/" + std::to_string(pid) + "/environ");
    std::vector<std::string> pwd;
    for (std::size_t at = 0; at < environ.size(); at = environ.find('\0', at) + 1) {
      std::string entry = environ.substr(at, environ.find('\0', at) - at);
      if (entry.starts_with("PWD=")) pwd.push_back(entry.substr(4));
      if (environ.find('\0', at) == std::string::npos) break;
    }
    return pwd;
  }

  // The server's working folder, and the document `relbook` names to it, after both
  // books were opened by their absolute paths, the home's first.
  void expect_works_in_the_home(int pid) const {
    ASSERT_GT(pid, 0);
    EXPECT_EQ(stdfs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"), home());
    auto client = testing::LineClient::to(home());
    json::value first = client.call("document.open", json::object{{"path", (home() / "relbook").string()}});
    json::value second = client.call("document.open", json::object{{"path", (start() / "relbook").string()}});
    ASSERT_EQ(first.at_pointer("/result/id"), "d1") << json::to_compact(first);
    ASSERT_EQ(second.at_pointer("/result/id"), "d2") << json::to_compact(second);
    json::value got = client.call("document.get", json::object{{"target", "relbook"}});
    EXPECT_EQ(got.at_pointer("/result/id"), "d1") << json::to_compact(got);
  }

  TempDir dir_;
};

TEST_F(ServerHome, AServerRunInTheForegroundWorksInTheHomeFolder) {
  process::Command command;
  command.argv = {ZENIP_BINARY, "server", "run"};
  command.env = env();
  command.cwd = start();
  const int pid = testing::spawn_tied(command, dir_ / "foreground.log");
  ASSERT_TRUE(testing::eventually([&] { return running_pid() == pid; })) << testing::read_text(dir_ / "foreground.log");
  expect_works_in_the_home(pid);
  // The test's own child: its status is taken here.
  auto stopped = zenip({"server", "stop"});
  EXPECT_EQ(stopped.exit_code, 0) << stopped.stderr_text;
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ServerHome, AServerStartedInTheBackgroundWorksInTheHomeFolder) {
  auto started = zenip({"formats"});
  ASSERT_EQ(started.exit_code, 0) << started.stderr_text;
  const int pid = running_pid();
  EXPECT_EQ(starting_pwd(pid), std::vector<std::string>{home().string()});
  expect_works_in_the_home(pid);
  stop_server();
}

// `status` and `server stop` only ask: with no server they say so, start none and
// leave no socket file.
TEST_F(ServerHome, StatusAndStopStartNoServer) {
  struct Case {
    std::vector<std::string> args;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {{"status"}, "zenip server: not running\n"},
      {{"--json", "status"}, "{\"running\":false}\n"},
      {{"server", "status"}, "zenip server: not running\n"},
      {{"server", "stop"}, "{\"stopping\":false,\"running\":false}\n"},
      {{"--json", "server", "stop"}, "{\"stopping\":false,\"running\":false}\n"},
  };
  for (const auto& c : cases) {
    auto result = zenip(c.args);
    EXPECT_EQ(result.exit_code, 0) << c.args.back() << ": " << result.stderr_text;
    EXPECT_EQ(result.stdout_text, c.printed) << c.args.back();
    EXPECT_EQ(result.stderr_text, "") << c.args.back();
  }
  EXPECT_FALSE(stdfs::exists(home() / "zenip.sock"));
  EXPECT_FALSE(stdfs::exists(home() / "zenip-server.log"));
  // With a server, the bare `status` reports it.
  ASSERT_EQ(zenip({"formats"}).exit_code, 0);
  auto status = zenip({"status"});
  EXPECT_EQ(status.exit_code, 0) << status.stderr_text;
  EXPECT_TRUE(status.stdout_text.starts_with("zenip ")) << status.stdout_text;
  EXPECT_NE(status.stdout_text.find("  pid "), std::string::npos) << status.stdout_text;
  stop_server();
}

// Showing a page to the human, with the switches read as the desktop actions read
// them: ZENIP_NO_BROWSER with any value (the empty one too) shows nothing, and
// ZENIP_NO_DESKTOP="0" turns the desktop actions off. The bare command notes the page
// it would have opened; `open` asks the server to show the document, whose start of
// the app is what it notes.
TEST_F(ServerHome, ShowingPagesFollowsTheSwitches) {
  ASSERT_EQ(zenip({"formats"}).exit_code, 0);
  const auto log = home() / "desktop.log";
  auto desktop_log = [&] { return stdfs::exists(log) ? testing::read_text(log) : std::string(); };

  auto quiet = zenip({}, {{"ZENIP_NO_BROWSER", ""}, {"ZENIP_NO_DESKTOP", "0"}});
  ASSERT_EQ(quiet.exit_code, 0) << quiet.stderr_text;
  EXPECT_EQ(desktop_log(), "");

  auto bare = zenip({"--json"}, {{"ZENIP_NO_BROWSER", std::nullopt}, {"ZENIP_NO_DESKTOP", "0"}});
  ASSERT_EQ(bare.exit_code, 0) << bare.stderr_text;
  const std::string url(json::parse(bare.stdout_text).at("url").as_string());
  EXPECT_EQ(desktop_log(), "open " + url + "\n");

  auto opened = zenip({"open", (start() / "relbook").string()}, {{"ZENIP_NO_BROWSER", ""}});
  ASSERT_EQ(opened.exit_code, 0) << opened.stderr_text;
  EXPECT_EQ(json::parse(opened.stdout_text).at_pointer("/browser/reason"), "no tab is open and starting one was turned off")
      << opened.stdout_text;
  EXPECT_EQ(desktop_log(), "open " + url + "\n");

  auto launched = zenip({"open", (start() / "relbook").string()}, {{"ZENIP_NO_BROWSER", std::nullopt}});
  ASSERT_EQ(launched.exit_code, 0) << launched.stderr_text;
  EXPECT_EQ(json::parse(launched.stdout_text).at_pointer("/browser/reason"), "desktop actions are off")
      << launched.stdout_text;
  EXPECT_EQ(desktop_log(), "open " + url + "\nlaunch app\n");
  stop_server();
}

}  // namespace
}  // namespace zenip
