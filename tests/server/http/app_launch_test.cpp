// `zenip open` shows the opened document in the desktop app: with no app running, the
// server starts the zenip_app that lies beside it, says the app is missing when there
// is none, and starts nothing while desktop actions are off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using namespace std::chrono_literals;

// A copy of zenip in a folder of its own (a hard link where the file system allows
// it), so that what lies beside the server is up to the test.
stdfs::path zenip_alone_in(const stdfs::path& bin) {
  stdfs::create_directories(bin);
  stdfs::path copy = bin / "zenip";
  std::error_code error;
  stdfs::create_hard_link(ZENIP_BINARY, copy, error);
  if (error) stdfs::copy_file(ZENIP_BINARY, copy);
  return copy;
}

bool eventually_exists(const stdfs::path& path) {
  return eventually([&] { return stdfs::exists(path); });
}

struct LaunchCase {
  std::string name;
  bool app_beside = false;
  bool desktop_off = false;
  std::string answer;  // the `browser` member of the printed answer
  std::string hint;    // what stderr says, empty for nothing
};

class AppLaunch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(AppLaunch, OpenShowsTheDocumentOrSaysWhy) {
  const LaunchCase& c = GetParam();
  TempDir dir;
  const stdfs::path home = dir / "home";
  const stdfs::path program = zenip_alone_in(dir / "bin");
  const stdfs::path started = dir / "app-started";
  if (c.app_beside) {
    // Written whole under another name, then moved: the test reads it once it exists.
    write_program(dir / "bin" / "zenip_app", "#!/bin/sh\nprintf '%s\\n' \"$ZENIP_HOME\" \"$#\" > '" + started.string() +
                                                 ".part' && mv '" + started.string() + ".part' '" + started.string() + "'\n");
  }
  ServerProcess server(home, {{"ZENIP_NO_DESKTOP", c.desktop_off ? "1" : ""}}, {"server", "run", "--port", "0"},
                       program);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  write_text(dir / "notes.md", "# Notes\n");

  process::Command open;
  open.argv = {ZENIP_BINARY, "open", (dir / "notes.md").string()};
  open.env = {{"ZENIP_HOME", home.string()}, {"ZENIP_NO_BROWSER", std::nullopt}, {"ZENIP_NO_DESKTOP", std::nullopt}};
  open.timeout = 60s;
  process::Result opened = process::run(open);
  ASSERT_TRUE(opened.success()) << opened.stderr_text << server.log();
  json::value answer = json::parse(opened.stdout_text);
  EXPECT_EQ(json::to_compact(answer.at("browser")), c.answer);
  std::string hint = c.hint;
  if (!hint.empty()) hint += std::string(answer.at("url").as_string()) + "\n";
  EXPECT_EQ(opened.stderr_text, hint);

  if (c.app_beside && !c.desktop_off) {
    // Started with the home of the server that started it, and no arguments.
    EXPECT_TRUE(eventually_exists(started)) << server.log();
    EXPECT_EQ(read_text(started), home.string() + "\n0\n");
  }
  if (c.desktop_off) {
    EXPECT_EQ(read_text(home / "desktop.log"), "launch app\n");
    // A real span, the thing tested: an app wrongly started writes its file within it,
    // and nothing the server does tells when it has not.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(stdfs::exists(started));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppLaunch,
    ::testing::Values(
        LaunchCase{"app_beside", true, false, R"({"tab":"opened","shown":true,"raised":"tab","browser":"zenip app"})",
                   ""},
        LaunchCase{"no_app", false, false,
                   R"({"tab":"none","shown":false,"raised":"none","reason":"no zenip app is installed, get it from https://zenip.dev/download"})",
                   "zenip: no zenip app is installed, get it from https://zenip.dev/download. The page is at "},
        LaunchCase{"desktop_off", true, true,
                   R"({"tab":"none","shown":false,"raised":"none","reason":"desktop actions are off"})", ""}),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zenip::testing
