// A real `zenip server run` on a temporary home folder: its files, its claim, its
// addresses and clock at start, and its stop by method and by signal.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/eventually.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"
#include "support/patterns.hpp"

namespace zenip::testing {
namespace {

// Starts server processes on temporary homes and judges them from outside: by the files they
// publish, the modes of those files, their replies, exit codes and logs. A test makes its home
// before its process, so the process object is destroyed first and the folder after it. Published
// files are read once `wait_listening` has succeeded, and checks that they are gone come after
// `wait_exit`, since before that the server may still be at work on them. A file that cannot be
// opened reads as empty text here, not as a failure.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// `lstat` does not follow a symlink, so the mode is that of the path itself. `info` starts zeroed:
// a missing path gives 0, which matches none of the expected modes.
unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// `dir` has to stay declared before `path`, which is built from it. The home folder itself is not
// created here; a test that needs a file in it before the start makes the folder first.
struct Home {
  TempDir dir;
  std::filesystem::path path = dir / "home";
};

TEST(ServerLife, PublishesItsFilesAnswersAndStopsByMethod) {
  Home home;
  ServerProcess server(home.path);
  ASSERT_TRUE(server.wait_listening()) << server.log();

  std::string sock = file_text(home.path / "zenip.sock");
  // The whole text has to match, the closing newline included, so anything before or after the one
  // line fails.
  EXPECT_TRUE(matches_whole(sock, "[1-9][0-9]{0,4} [0-9a-f]{64}\n")) << sock;
  EXPECT_EQ(mode_of(home.path / "zenip.sock"), 0600u);
  EXPECT_EQ(mode_of(home.path), 0700u);

  json::value runtime = json::parse(file_text(home.path / "runtime.json"));
  std::vector<std::string> keys;
  for (const auto& member : runtime.as_object()) keys.emplace_back(member.key());
  // The vectors compare in order, so this pins the order of the keys in the file as well as their
  // names.
  EXPECT_EQ(keys, (std::vector<std::string>{"pid", "port", "url", "local_url", "socket", "version", "started_at"}));
  EXPECT_EQ(runtime.at("pid").to_number<int>(), server.pid());
  EXPECT_EQ(runtime.at("socket").as_string(), (home.path / "zenip.sock").string());
  EXPECT_EQ(runtime.at("local_url").as_string(),
            "http://127.0.0.1:" + std::to_string(runtime.at("port").to_number<int>()));
  // Unlike zenip.sock, this file ends without a newline. `back()` needs a text that is not empty,
  // which the parse above has already shown.
  EXPECT_NE(file_text(home.path / "runtime.json").back(), '\n');
  // A fresh home is marked as migrated at its first start.
  EXPECT_NE(file_text(home.path / "config.toml").find("migrated"), std::string::npos);

  auto client = LineClient::to(home.path);
  json::value status = client.call("status");
  EXPECT_EQ(status.at("result").at("pid").to_number<int>(), server.pid());
  EXPECT_EQ(status.at("result").at("version").as_string(), "0.7.1");

  // The id is "2" because this is the second call on `client`, after `status`. Another call put in
  // between would change the expected text.
  EXPECT_EQ(json::to_compact(client.call("server.stop")), R"({"id":"2","result":{"stopping":true}})");
  EXPECT_EQ(server.wait_exit(), 0) << server.log();
  EXPECT_FALSE(std::filesystem::exists(home.path / "zenip.sock"));
  EXPECT_FALSE(std::filesystem::exists(home.path / "runtime.json"));
  EXPECT_NE(server.log().find("shutting down"), std::string::npos);
}

// The parameter is the signal number.
class StopBySignal : public ::testing::TestWithParam<int> {};

TEST_P(StopBySignal, RemovesItsFiles) {
  Home home;
  ServerProcess server(home.path);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  server.signal(GetParam());
  // Exit code 0 means that the server caught the signal and ended by itself.
  EXPECT_EQ(server.wait_exit(), 0) << server.log();
  EXPECT_FALSE(std::filesystem::exists(home.path / "zenip.sock"));
  EXPECT_FALSE(std::filesystem::exists(home.path / "runtime.json"));
  EXPECT_NE(server.log().find("shutting down"), std::string::npos);
}

// A stop asked again while the server is on its way out (a second Ctrl+C, a service
// manager's SIGTERM after `server stop`) is the stop under way: the server still ends
// well, whenever in its end the signal comes.
TEST_P(StopBySignal, AskedAgainOnTheWayOutStillEndsWell) {
  Home home;
  ServerProcess server(home.path);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  // The reply to this call puts the server on its way out, so the signals below meet a stop that
  // has already begun.
  EXPECT_NO_THROW(LineClient::to(home.path).call("server.stop"));
  // Signalled again and again until it has ended, left unreaped for the harness to
  // judge: each signal is followed by a wait for the process's end, at most a
  // millisecond, since a flood of signals would leave the process no time for its end.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, server.pid(), 0));
  ASSERT_GE(ended, 0);
  // A pidfd becomes readable when its process ends. `poll` therefore returns 0 after a millisecond
  // with the server still running, which sends the next signal, and 1 once it has ended.
  pollfd end{ended, POLLIN, 0};
  // The signal comes before the first look, so at least one is sent even if the server has ended
  // by then. The unreaped process keeps its pid, so no other process can be hit.
  do {
    ::kill(server.pid(), GetParam());
  } while (::poll(&end, 1, 1) == 0);
  ::close(ended);
  EXPECT_EQ(server.wait_exit(), 0) << server.log();
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, StopBySignal, ::testing::Values(SIGINT, SIGTERM));

TEST(ServerLife, ASecondServerOnTheSameHomeIsRefused) {
  Home home;
  ServerProcess first(home.path);
  ASSERT_TRUE(first.wait_listening()) << first.log();
  // Read before the second start, to have the first server's text to compare with afterwards.
  std::string published = file_text(home.path / "zenip.sock");

  ServerProcess second(home.path);
  // No signal is sent: the second process has to give up by itself, with exit code 1.
  EXPECT_EQ(second.wait_exit(), 1);
  EXPECT_NE(second.log().find("another zenip server is already listening on " + (home.path / "zenip.sock").string()),
            std::string::npos)
      << second.log();
  // The refused start changed nothing.
  EXPECT_EQ(file_text(home.path / "zenip.sock"), published);
  // An unchanged file is not enough; the first server must also still answer at the address in it.
  EXPECT_NO_THROW(LineClient::to(home.path).call("status"));
}

// The parameter is the text found in zenip.sock at the start, with no server behind it.
class StaleSocketFile : public ::testing::TestWithParam<std::string> {};

TEST_P(StaleSocketFile, IsReplaced) {
  Home home;
  std::filesystem::create_directories(home.path);
  write_text(home.path / "zenip.sock", GetParam());
  ServerProcess server(home.path);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  EXPECT_NE(file_text(home.path / "zenip.sock"), GetParam());
  EXPECT_NO_THROW(LineClient::to(home.path).call("status"));
}

// The first text has the form that a running server publishes, while `4242` lacks its second part
// and `garbage` has neither. All have to be replaced alike.
INSTANTIATE_TEST_SUITE_P(
    NobodyAnswers, StaleSocketFile,
    ::testing::Values("1 0000000000000000000000000000000000000000000000000000000000000000\n", "garbage", "4242\n", ""));

TEST(ServerLife, ASymlinkedSocketFileIsReplacedNotFollowed) {
  Home home;
  std::filesystem::create_directories(home.path);
  // The target lies beside the home folder, not in it. A write through the link would change its
  // text and leave the link standing.
  write_text(home.dir / "victim", "keep me");
  std::filesystem::create_symlink(home.dir / "victim", home.path / "zenip.sock");
  ServerProcess server(home.path);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  EXPECT_EQ(file_text(home.dir / "victim"), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(home.path / "zenip.sock"));
  // As `mode_of` does not follow links, this is the mode of the new file itself.
  EXPECT_EQ(mode_of(home.path / "zenip.sock"), 0600u);
}

TEST(ServerLife, TakesAnotherPortWhen4488IsTaken) {
  int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(4488);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A server the person runs, or one a command-line test started, may hold 4488 for a
  // moment: wait until this test holds it itself, so that nobody lets it go halfway through.
  bool held = eventually([&] { return ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0; });
  // The skip returns from the test at once, so the socket has to be closed before it.
  if (!held) {
    ::close(holder);
    GTEST_SKIP() << "port 4488 stayed taken by another program for 30 s";
  }
  ::listen(holder, 1);

  Home home;
  ServerProcess server(home.path, {{"ZENIP_PORT", ""}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  json::value runtime = json::parse(file_text(home.path / "runtime.json"));
  int port = runtime.at("port").to_number<int>();
  EXPECT_NE(port, 4488);
  // The address has to carry the port from the same file, the one taken in place of 4488.
  EXPECT_EQ(runtime.at("local_url").as_string(), "http://127.0.0.1:" + std::to_string(port));
  ::close(holder);
}

TEST(ServerLife, ZenipUrlNamesTheServer) {
  Home home;
  // The blanks around the address and the slash at its end are dropped. Both `status` and
  // runtime.json have to give the trimmed form.
  ServerProcess server(home.path, {{"ZENIP_URL", "  http://studio.local:4488/  "}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  json::value status = LineClient::to(home.path).call("status");
  EXPECT_EQ(status.at("result").at("url").as_string(), "http://studio.local:4488");
  json::value runtime = json::parse(file_text(home.path / "runtime.json"));
  EXPECT_EQ(runtime.at("url").as_string(), "http://studio.local:4488");
}

// `message` is searched for within the log, so it may stop where the rest of the line is left
// open, as after "like ".
struct RefusedStart {
  std::map<std::string, std::string> env;
  std::string message;
};

class StartRefused : public ::testing::TestWithParam<RefusedStart> {};

TEST_P(StartRefused, EndsWithTheReason) {
  Home home;
  ServerProcess server(home.path, GetParam().env);
  // There is no `wait_listening` here, as the process is expected to end before it serves anyone.
  EXPECT_EQ(server.wait_exit(), 1);
  EXPECT_NE(server.log().find(GetParam().message), std::string::npos) << server.log();
  EXPECT_FALSE(std::filesystem::exists(home.path / "runtime.json"));
}

// In turn: an address without a scheme, one with a path, and a time without an offset from UTC.
INSTANTIATE_TEST_SUITE_P(
    Environment, StartRefused,
    ::testing::Values(
        RefusedStart{{{"ZENIP_URL", "studio.local:4488"}},
                     "the zenip url studio.local:4488 has to start with http:// or https://"},
        RefusedStart{{{"ZENIP_URL", "http://studio.local/zenip"}},
                     "the zenip url http://studio.local/zenip has to be an address without a path, like "},
        RefusedStart{{{"ZENIP_NOW", "2026-11-03T08:00:00"}},
                     "ZENIP_NOW=`2026-11-03T08:00:00` is not an RFC 3339 instant like 2026-11-03T08:00:00+01:00: "}));

TEST(ServerClock, ZenipNowFixesTheClockAndAdvanceMovesIt) {
  Home home;
  ServerProcess server(home.path, {{"ZENIP_NOW", "2026-11-03T08:00:00+01:00"}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto client = LineClient::to(home.path);
  json::value shown = client.call("clock.show").at("result");
  EXPECT_TRUE(shown.at("fixed").as_bool());
  // 08:00 at +01:00 is 07:00 in UTC, the form in which the clock is shown. The seconds are left
  // open.
  EXPECT_TRUE(std::string(shown.at("now").as_string()).starts_with("2026-11-03T07:00:")) << shown;

  json::value moved = client.call("clock.advance", json::object{{"by", "1h30m"}}).at("result");
  EXPECT_TRUE(moved.at("fixed").as_bool());
  // 07:00 and 1h30m make 08:30.
  EXPECT_TRUE(std::string(moved.at("now").as_string()).starts_with("2026-11-03T08:30:")) << moved;

  // Zero and negative durations are refused like malformed ones. None of them may move the clock,
  // which the next step relies on.
  for (const char* bad : {"0m", "-5m", "1x", ""}) {
    json::value refused = client.call("clock.advance", json::object{{"by", bad}});
    EXPECT_EQ(refused.at("error").at("code").as_string(), "invalid_request");
    EXPECT_EQ(refused.at("error").at("message").as_string(),
              "`" + std::string(bad) + "` is no duration, write it like 40m, 1h30m, 90s or 2h");
  }
  // The array form reads `by` from its only element.
  json::value array_form = client.call("clock.advance", json::array{"2h"}).at("result");
  // 08:30 and 2h make 10:30. A refused duration that had moved the clock would show here.
  EXPECT_TRUE(std::string(array_form.at("now").as_string()).starts_with("2026-11-03T10:30:")) << array_form;
}

TEST(ServerClock, BlankZenipNowLeavesTheClockReal) {
  Home home;
  // Blanks alone count as no time given, whereas a malformed time ends the start.
  ServerProcess server(home.path, {{"ZENIP_NOW", "   "}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto client = LineClient::to(home.path);
  EXPECT_FALSE(client.call("clock.show").at("result").at("fixed").as_bool());
  json::value refused = client.call("clock.advance", json::object{{"by", "10m"}});
  EXPECT_EQ(json::to_compact(refused.at("error")),
            R"({"code":"clock_not_fixed","message":"the server runs on the real time, start it with ZENIP_NOW to move its clock"})");
  // The duration is judged before the clock: a bad one is `invalid_request` even here, where a
  // good one gets `clock_not_fixed`.
  refused = client.call("clock.advance", json::object{{"by", "-5m"}});
  EXPECT_EQ(refused.at("error").at("code").as_string(), "invalid_request");
}

}  // namespace
}  // namespace zenip::testing
