// The real program against a real server it starts itself in a fresh home folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip {
namespace {

// Runs the zenip program as a child process in a temporary home folder and checks its exit codes,
// its output and the files it leaves. Most tests go through zenip(), which steers the program with
// environment variables alone. A command may leave a server running after it has returned, so
// TearDown stops the one belonging to home_ before that folder goes away. A test that picks
// another home must stop that server itself, since TearDown only addresses home_.
class Commands : public ::testing::Test {
 protected:
  // The servers the commands start in the background must end well (server_harness).
  void SetUp() override { testing::adopt_background_servers(); }
  // gtest calls this after a failed ASSERT too, and before the members are destroyed, so home_
  // still exists while the server shuts down.
  void TearDown() override {
    // Stop what a test started; the server needs a moment to let go of its files.
    testing::stop_background_server(home_.path(), [&] { zenip({"server", "stop"}); });
    // The plain status text serves as the sign that the server is gone. Each look is a new child
    // process, and the command starts no server of its own.
    testing::eventually([&] { return zenip({"server", "status"}).stdout_text == "zenip server: not running\n"; });
  }

  // Runs the program with the given arguments after its path and returns exit code and outputs.
  // The working folder is home_, so a relative zenip_home such as "rel/home" means a folder inside
  // it.
  process::Result zenip(std::vector<std::string> args, std::optional<std::string> zenip_home = std::nullopt) {
    process::Command command;
    command.argv = {ZENIP_BINARY};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["ZENIP_HOME"] = zenip_home.value_or(home_.path().string());
    command.env["ZENIP_PORT"] = "0";  // the HTTP port: any free one, never a shared fixed one
    command.env["ZENIP_NO_BROWSER"] = "1";
    // The folder for sockets whose home path is too long. It lies inside home_ to keep tests
    // apart, and it is not created here because one test checks the mode the program gives it.
    command.env["XDG_RUNTIME_DIR"] = (home_ / "run").string();
    command.cwd = home_.path();
    command.timeout = std::chrono::seconds(30);
    return process::run(command);
  }

  // gtest builds a new fixture object for each test, so no test sees the server, log or socket
  // file of another.
  testing::TempDir home_;
};

// The bare command starts the server in the background; `status` then prints its summary.
TEST_F(Commands, StatusOfAServerStartedInTheBackgroundPrintsTheSummary) {
  auto started = zenip({});
  ASSERT_EQ(started.exit_code, 0) << started.stderr_text;
  auto status = zenip({"status"});
  ASSERT_EQ(status.exit_code, 0) << status.stderr_text;
  EXPECT_TRUE(status.stdout_text.starts_with("zenip 0.7.1  pid ")) << status.stdout_text;
  // The line feeds on both sides make this match a whole line, padding included, and not just the
  // path somewhere in the text.
  EXPECT_NE(status.stdout_text.find("\n  socket       " + (home_ / "zenip.sock").string() + "\n"), std::string::npos);
  EXPECT_NE(status.stdout_text.find("\n  open comments 0\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(home_ / "zenip-server.log"));
  struct stat info {};
  ASSERT_EQ(::stat((home_ / "zenip.sock").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries. What remains must be exactly read
  // and write for the owner.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto as_json = zenip({"--json", "status"});
  ASSERT_EQ(as_json.exit_code, 0) << as_json.stderr_text;
  json::value record = json::parse(as_json.stdout_text);
  // The keys are compared as a list, so their order counts as well as their names; a new status
  // field must be added here in its place.
  std::vector<std::string> keys;
  for (const auto& member : record.as_object()) keys.emplace_back(member.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "commit", "committed", "pid", "url", "local_url", "socket",
                                            "sessions", "documents", "open_comments", "listeners", "notifiers",
                                            "cursor", "started_at", "app_key_required"}));
  // The text and the JSON answer must name the same process, which shows that the second command
  // reached the running server and started no other. The line feed keeps pid 12 from matching 123.
  EXPECT_NE(status.stdout_text.find("pid " + std::to_string(record.at("pid").as_uint64()) + "\n"), std::string::npos);

  // Stopped here and not left to TearDown, so that the answer can be checked. TearDown then asks a
  // second time, which is harmless: without a server, stop still exits with 0.
  testing::stop_background_server(home_.path(), [&] {
    auto stop = zenip({"server", "stop"});
    EXPECT_EQ(stop.exit_code, 0);
    // A running server gives this indented answer; with none running, the answer is a single line
    // with "running":false.
    EXPECT_EQ(stop.stdout_text, "{\n  \"stopping\": true\n}\n");
  });
}

// The command is built by hand because zenip() runs in the home folder, which would hide whether
// the server moved there by itself.
TEST_F(Commands, TheBackgroundServerRunsInTheHomeFolderAndAppendsToItsLog) {
  // Text already in the log before the start: a server that truncated the file would lose it, and
  // the starts_with check below would fail.
  testing::write_text(home_ / "zenip-server.log", "earlier line\n");
  std::filesystem::create_directory(home_ / "elsewhere");
  process::Command command;
  command.argv = {ZENIP_BINARY, "--json"};
  command.env["ZENIP_HOME"] = home_.path().string();
  command.env["ZENIP_PORT"] = "0";
  command.env["ZENIP_NO_BROWSER"] = "1";
  command.cwd = home_ / "elsewhere";
  auto result = process::run(command);
  ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
  std::string pid = std::to_string(json::parse(result.stdout_text).at("pid").as_uint64());
  // On Linux this link names the working folder of a process with symbolic links resolved, so the
  // comparison needs a home_ path that has none.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + pid + "/cwd"), home_.path());
  std::string environ = std::string(1, '\0') + testing::read_text("/proc/" + pid + "/environ");
  EXPECT_NE(environ.find(std::string("\0PWD=") + home_.path().string() + std::string(1, '\0')), std::string::npos);
  std::string log = testing::read_text(home_ / "zenip-server.log");
  EXPECT_TRUE(log.starts_with("earlier line\n")) << log;
  // The log must also have grown, or an untouched file would pass the check above.
  EXPECT_GT(log.size(), std::string("earlier line\n").size());
}

TEST_F(Commands, TheBareCommandStartsAServerAndShowsItsStatus) {
  auto result = zenip({});
  ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
  EXPECT_TRUE(result.stdout_text.starts_with("zenip 0.7.1  pid ")) << result.stdout_text;
  EXPECT_EQ(std::count(result.stdout_text.begin(), result.stdout_text.end(), '\n'), 9);  // url is the local url
}

TEST_F(Commands, ServerStatusAndStopNeverStartOne) {
  auto text = zenip({"server", "status"});
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_EQ(text.stdout_text, "zenip server: not running\n");
  // --json changes the form of the status answer, while the stop below answers in JSON without the
  // flag.
  EXPECT_EQ(zenip({"--json", "server", "status"}).stdout_text, "{\"running\":false}\n");
  auto stop = zenip({"server", "stop"});
  EXPECT_EQ(stop.exit_code, 0);
  EXPECT_EQ(stop.stdout_text, "{\"stopping\":false,\"running\":false}\n");
  // Neither a socket file nor a log may exist: a background start would have left both, as the
  // first test shows.
  EXPECT_FALSE(std::filesystem::exists(home_ / "zenip.sock"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "zenip-server.log"));
}

TEST_F(Commands, AnErrorAnswerIsOneJsonLineOnStandardError) {
  auto result = zenip({"clock", "advance", "40m"});  // the real clock never moves
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stdout_text, "");
  json::value error = json::parse(result.stderr_text);
  EXPECT_EQ(error.at("error").at("code").as_string(), "clock_not_fixed");
  // Parsing alone would also accept JSON spread over several lines, so the line feeds are counted.
  EXPECT_EQ(std::count(result.stderr_text.begin(), result.stderr_text.end(), '\n'), 1);
}

TEST_F(Commands, ClockAndWaitAnswerAsTheServerSays) {
  auto clock = zenip({"clock"});
  ASSERT_EQ(clock.exit_code, 0) << clock.stderr_text;
  EXPECT_FALSE(json::parse(clock.stdout_text).at("fixed").as_bool());
  // Nothing happens in this fresh home that could end the wait early. Running out of time is a
  // normal answer with exit code 0, not an error.
  auto wait = zenip({"wait", "--timeout", "50"});
  ASSERT_EQ(wait.exit_code, 0) << wait.stderr_text;
  EXPECT_TRUE(json::parse(wait.stdout_text).at("timed_out").as_bool());
}

TEST_F(Commands, ARelativeHomeIsHandedToTheServerAbsolute) {
  std::filesystem::create_directory(home_ / "work");
  process::Command command;
  auto result = zenip({"--json"}, "rel/home");
  ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
  // The server must report the full path although the program was given "rel/home", resolved
  // against the working folder home_.
  EXPECT_EQ(json::parse(result.stdout_text).at("socket").as_string(), (home_ / "rel/home/zenip.sock").string());
  EXPECT_TRUE(std::filesystem::exists(home_ / "rel/home/zenip-server.log"));
  // TearDown looks only at home_ itself, so this server has to be stopped here, with the same
  // relative home it was started with.
  testing::stop_background_server(home_ / "rel/home", [&] { zenip({"server", "stop"}, "rel/home"); });
}

TEST_F(Commands, ALongHomePathKeepsItsSocketFileInThePrivateFolder) {
  // The 100 letters and the 11 bytes of "/zenip.sock" make 111 bytes before the temporary folder
  // is even counted, which is over the 96 bytes a socket path may have in the home folder.
  std::string long_home = (home_ / std::string(100, 'h')).string();
  auto result = zenip({"--json"}, long_home);
  ASSERT_EQ(result.exit_code, 0) << result.stderr_text;
  std::filesystem::path socket(std::string(json::parse(result.stdout_text).at("socket").as_string()));
  EXPECT_EQ(socket.parent_path(), home_ / "run");
  EXPECT_TRUE(socket.filename().string().starts_with("zenip-")) << socket;
  struct stat info {};
  ASSERT_EQ(::stat((home_ / "run").c_str(), &info), 0);
  // The test never creates this folder, so the mode is the one the program chose: access for the
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  testing::stop_background_server(long_home, [&] {
    // The stop command must work out the same moved socket path from the home, or it would report
    // that nothing is running.
    EXPECT_EQ(zenip({"server", "stop"}, long_home).stdout_text, "{\n  \"stopping\": true\n}\n");
  });
}

TEST_F(Commands, ASocketFileOthersMayWriteIsReportedAndNoServerStarts) {
  std::filesystem::path socket = home_ / "zenip.sock";
  // A well-formed file, a port and a token, so that only its mode can be the reason for the
  // refusal. The mode is then set with chmod, because the umask may take write bits away when a
  // file is created.
  testing::write_text(socket, "4488 " + std::string(64, 'a') + "\n");
  ::chmod(socket.c_str(), 0666);
  std::string expected = "{\"error\":{\"code\":\"error\",\"message\":\"connecting to " + socket.string() + ": " +
                         socket.string() + " can be written by other users\"}}\n";
  // Both forms must fail alike: `server status` may not pass the bad file off as "not running".
  for (auto args : {std::vector<std::string>{"status"}, std::vector<std::string>{"server", "status"}}) {
    auto result = zenip(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.stdout_text, "");
    EXPECT_EQ(result.stderr_text, expected);
  }
  EXPECT_FALSE(std::filesystem::exists(home_ / "zenip-server.log"));
  // It has to go before TearDown: with the file in place `server status` keeps failing with empty
  // output, and the wait there would never see its "not running" line.
  std::filesystem::remove(socket);
}

// The message gives the full path and the folder it was resolved against, which is home_ because
// zenip() runs the command there.
TEST_F(Commands, OpenOfAMissingPathIsNotFoundWithTheWorkingFolder) {
  auto result = zenip({"open", "missing.md"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.stderr_text,
            "{\"error\":{\"code\":\"not_found\",\"message\":\"" + (home_ / "missing.md").string() +
                " does not exist. Relative paths start in the directory zenip runs in, " + home_.path().string() +
                "\"}}\n");
}

}  // namespace
}  // namespace zenip
