// The real `zenip` command line against a real server: `open`, `session` and
// `document` reach the document and session methods and print their answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/server_harness.hpp"
#include "support/scoped.hpp"
#include "support/eventually.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Runs one zenip command against the home's server; its exit code and output.
std::pair<int, std::string> run_zenip(const stdfs::path& home, std::vector<std::string> args) {
  ServerProcess command(home, {{"ZENIP_NO_BROWSER", "1"}, {"ZENIP_NO_DESKTOP", "1"}}, std::move(args));
  int code = command.wait_exit();
  return {code, command.log()};
}

TEST(CommandLine, OpenSessionAndDocumentCommandsReachTheServer) {
  TempDir dir;
  const stdfs::path home = dir / "home";
  stdfs::create_directories(home);
  stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "documents" / "book", dir / "book", stdfs::copy_options::recursive);
  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();

  auto [created, created_out] = run_zenip(home, {"session", "create", "work", "--cwd", (dir / "book").string()});
  EXPECT_EQ(created, 0) << created_out;
  EXPECT_NE(created_out.find("\"id\": \"s1\""), std::string::npos) << created_out;

  auto [opened, opened_out] =
      run_zenip(home, {"open", (dir / "book").string(), "--session", "work", "--force", "--no-open"});
  EXPECT_EQ(opened, 0) << opened_out;
  EXPECT_NE(opened_out.find("\"id\": \"d1\""), std::string::npos) << opened_out;
  EXPECT_NE(opened_out.find("\"format\": \"book\""), std::string::npos) << opened_out;

  auto [listed, listed_out] = run_zenip(home, {"document", "list", "--session", "work"});
  EXPECT_EQ(listed, 0) << listed_out;
  EXPECT_NE(listed_out.find("\"unread_comments\": 0"), std::string::npos) << listed_out;

  auto [sessions, sessions_out] = run_zenip(home, {"session", "list"});
  EXPECT_EQ(sessions, 0) << sessions_out;
  EXPECT_NE(sessions_out.find("\"name\": \"work\""), std::string::npos) << sessions_out;

  auto [closed, closed_out] = run_zenip(home, {"session", "close", "work"});
  EXPECT_EQ(closed, 0) << closed_out;
  EXPECT_NE(closed_out.find("\"closed\": true"), std::string::npos) << closed_out;
}

// `zenip ui --print` prints `ui.url`'s answer and opens nothing; without `--print` the
// address goes to `xdg-open` (a stand-in here that records its arguments), unless
// desktop actions are off: then nothing runs and desktop.log notes "open <url>".
TEST(CommandLine, UiPrintsTheAddressOrOpensItWithXdgOpen) {
  TempDir dir;
  const stdfs::path home = dir / "home";
  const stdfs::path bin = dir / "bin";
  stdfs::create_directories(home);
  stdfs::create_directories(bin);
  const stdfs::path calls = dir / "calls.txt";
  write_text(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + calls.string() + "'\n");
  stdfs::permissions(bin / "xdg-open", stdfs::perms::owner_all);
  ServerProcess server(home);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");

  ServerProcess printed(home, {{"PATH", path}, {"ZENIP_NO_BROWSER", ""}}, {"ui", "--print", "--document", "d3"});
  EXPECT_EQ(printed.wait_exit(), 0) << printed.log();
  EXPECT_NE(printed.log().find("\"url\": \"http://127.0.0.1:"), std::string::npos) << printed.log();
  EXPECT_NE(printed.log().find("/d/d3\""), std::string::npos) << printed.log();

  // The desktop switch alone, showing pages left on: nothing is started.
  ServerProcess switched_off(home, {{"PATH", path}, {"ZENIP_NO_BROWSER", ""}, {"ZENIP_NO_DESKTOP", "1"}},
                             {"ui", "--document", "d2"});
  EXPECT_EQ(switched_off.wait_exit(), 0) << switched_off.log();
  const std::string log = stdfs::exists(home / "desktop.log") ? read_text(home / "desktop.log") : "";
  EXPECT_TRUE(log.starts_with("open http://127.0.0.1:")) << log;
  EXPECT_TRUE(log.ends_with("/d/d2\n")) << log;

  ServerProcess opened(home, {{"PATH", path}, {"ZENIP_NO_BROWSER", ""}, {"ZENIP_NO_DESKTOP", ""}},
                       {"ui", "--session", "s1"});
  EXPECT_EQ(opened.wait_exit(), 0) << opened.log();
  // The stand-in xdg-open runs on its own; its line appears when it has run.
  std::string recorded;
  eventually([&] {
    if (stdfs::exists(calls)) recorded = read_text(calls);
    return !recorded.empty();
  });
  EXPECT_TRUE(recorded.starts_with("http://127.0.0.1:")) << recorded;
  EXPECT_TRUE(recorded.ends_with("/s/s1\n")) << recorded;
  // Nothing from --print, nor from the run with desktop actions off.
  EXPECT_EQ(std::count(recorded.begin(), recorded.end(), '\n'), 1) << recorded;
  EXPECT_EQ(read_text(home / "desktop.log"), log);
}

}  // namespace
}  // namespace zenip::testing
