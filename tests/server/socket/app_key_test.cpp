// The desktop app's key: handed out only to the program `zenip_app` beside the
// running `zenip`. The stand-in app is a copy of this test binary that, started with
// ZENIP_TEST_ACT_AS_APP, asks for the key and prints the reply.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "server/app_key.hpp"
#include "server/socket/peer.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

// Runs before main in the stand-in app and never returns there.
const bool acting_as_app = [] {
  const char* home = std::getenv("ZENIP_TEST_ACT_AS_APP");
  if (home == nullptr) return false;
  try {
    auto client = LineClient::to(home);
    std::cout << json::to_compact(client.call("app.key")) << "\n" << json::to_compact(client.call("app.key")) << "\n";
    std::cout.flush();
    std::_Exit(0);
  } catch (const std::exception& failure) {
    std::cout << "failed: " << failure.what() << "\n";
    std::cout.flush();
    std::_Exit(3);
  }
}();

TEST(AppKey, TheAppBesideTheServerGetsTheKeyAndCreatesTheMarker) {
  TempDir dir;
  auto bin = dir / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::copy_file(ZENIP_BINARY, bin / "zenip");
  std::filesystem::copy_file(std::filesystem::read_symlink("/proc/self/exe"), bin / "zenip_app");
  auto home = dir / "home";

  {
    ServerProcess server(home, {}, {"server", "run"}, bin / "zenip");
    ASSERT_TRUE(server.wait_listening()) << server.log();
    EXPECT_FALSE(std::filesystem::exists(home / "app-key-required"));
    ServerProcess app(dir / "app", {{"ZENIP_TEST_ACT_AS_APP", home.string()}}, {}, bin / "zenip_app");
    EXPECT_EQ(app.wait_exit(), 0) << app.log();
    std::string out = app.log();
    auto first = out.find(R"({"id":"1","result":{"key":")");
    ASSERT_NE(first, std::string::npos) << out;
    // A second call on the same connection gets the same key.
    std::string key = out.substr(first + 27, 64);
    EXPECT_NE(out.find(R"({"id":"2","result":{"key":")" + key), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(home / "app-key-required"));
    // Required from the hand-out on, and reported so at once.
    EXPECT_TRUE(LineClient::to(home).call("status").at("result").at("app_key_required").as_bool());
    LineClient::to(home).call("server.stop");
    EXPECT_EQ(server.wait_exit(), 0);
  }
  // From now on every start requires the key.
  ServerProcess again(home, {}, {"server", "run"}, bin / "zenip");
  ASSERT_TRUE(again.wait_listening()) << again.log();
  EXPECT_TRUE(LineClient::to(home).call("status").at("result").at("app_key_required").as_bool());
}

// A link planted at the marker's name (one that points nowhere, so the key is not
// required yet) is replaced by the marker, never written through: the next start
// requires the key, and nothing appears where the link pointed.
TEST(AppKey, TheMarkerReplacesALinkPlantedAtItsName) {
  TempDir dir;
  auto home = dir / "home";
  std::filesystem::create_directories(home);
  std::filesystem::create_symlink(dir / "elsewhere", home / "app-key-required");
  auto key = server::new_app_key(home);
  ASSERT_FALSE(key.required);
  server::hand_out_app_key(key);
  EXPECT_EQ(std::filesystem::symlink_status(home / "app-key-required").type(), std::filesystem::file_type::regular);
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
  EXPECT_TRUE(server::new_app_key(home).required);
}

TEST(AppKey, OnlyTheAppProgramBesideTheServerCounts) {
  EXPECT_TRUE(server::socket::is_desktop_app_program("/opt/zenip/bin/zenip_app", "/opt/zenip/bin/zenip"));
  EXPECT_TRUE(server::socket::is_desktop_app_program("/opt/Zenip/bin/ZENIP_APP", "/opt/zenip/bin/zenip"));
  EXPECT_FALSE(server::socket::is_desktop_app_program("/opt/other/zenip_app", "/opt/zenip/bin/zenip"));
  EXPECT_FALSE(server::socket::is_desktop_app_program("/opt/zenip/bin/zenip", "/opt/zenip/bin/zenip"));
  EXPECT_FALSE(server::socket::is_desktop_app_program("", "/opt/zenip/bin/zenip"));
}

TEST(AppKey, APortNobodyHoldsHasNoOwner) {
  EXPECT_FALSE(server::socket::loopback_port_owner(1).has_value());
  EXPECT_FALSE(server::socket::peer_is_desktop_app(1));
}

}  // namespace
}  // namespace zenip::testing
