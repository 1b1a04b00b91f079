// The store's files with a real `zenip server run`: ids after unreadable counters,
// one kept copy per newer store, and links planted at the temporary names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/json.hpp"
#include "support/eventually.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

// Runs a real server process on a state.json written into a temporary home and judges it by its
// answers, its log and the files it leaves. A test puts the store in place first, because the
// server reads it while starting, then waits for the server to listen before it connects a client.
// Where the log or the final files matter, the server is stopped first, so nothing writes to them
// any more.
std::string store_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path store_fixture(const std::string& name) {
  return std::filesystem::path(ZENIP_FIXTURES_DIR) / "store" / name;
}

struct StoreHome {
  TempDir dir;
  std::filesystem::path home = dir / "home";
  StoreHome() { std::filesystem::create_directories(home); }
  std::filesystem::path state() const { return home / "state.json"; }
};

// The stop is asked for over the server's own socket, so it must still be listening. The log is
// read again after the exit, when it holds the shutdown's lines too. A wrong exit code is only an
// EXPECT, so the caller still gets the log.
std::string stop(ServerProcess& server, const std::filesystem::path& home) {
  LineClient::to(home).call("server.stop");
  EXPECT_EQ(server.wait_exit(), 0) << server.log();
  return server.log();
}

TEST(StoreFiles, UnreadableCountersNeverHandOutAnIdAgain) {
  StoreHome home;
  std::string text = store_text(store_fixture("layout.json"));
  const auto from = text.find("\"counters\": {");
  // The span runs from the key to the first closing brace, which is enough because the counters
  // object nests no other. One counter becomes a string and the other a negative number. If the
  // fixture lost the key, replace would throw instead of testing an unchanged file.
  text.replace(from, text.find('}', from) + 1 - from, R"("counters": {"session": "many", "comment": -3})");
  write_text(home.state(), text);

  ServerProcess server(home.home);
  ASSERT_TRUE(server.wait_listening()) << server.log();
  auto client = LineClient::to(home.home);
  json::value created = client.call("session.create", json::object{{"name", "second"}});
  // A counter restarted from zero would hand out s1 a second time.
  EXPECT_EQ(created.at("result").at("id").as_string(), "s2") << json::to_compact(created);
  stop(server, home.home);
  // The counters saved are those the ids need.
  json::value saved = json::parse(store_text(home.state()));
  EXPECT_EQ(saved.at("counters").at("session").to_number<int>(), 2);
  // This test creates no comment, so the 1 was worked out from the store and not counted up from
  // -3.
  EXPECT_EQ(saved.at("counters").at("comment").to_number<int>(), 1);
}

TEST(StoreFiles, EveryNewerStoreKeepsItsOwnCopyAndTheLogNamesIt) {
  StoreHome home;
  const std::string first = store_text(store_fixture("newer_values.json"));
  write_text(home.state(), first);
  {
    ServerProcess server(home.home);
    ASSERT_TRUE(server.wait_listening()) << server.log();
    std::string log = stop(server, home.home);
    EXPECT_NE(log.find("kept the file as " + (home.home / "state.json.newer").string()), std::string::npos) << log;
    // Both warnings carry the store's target, the one a log filter names to hear them.
    EXPECT_NE(log.find("zenip::server::store: " + home.state().string() + " holds "), std::string::npos) << log;
    EXPECT_NE(log.find("zenip::server::store: left out "), std::string::npos) << log;
  }
  // The newer version ran again and left other values it alone reads.
  std::string second = first;
  // The quoted word is 10 characters before and after, so the two stores differ in content but not
  // in length.
  second.replace(second.find("\"sleeping\""), 10, "\"dreaming\"");
  write_text(home.state(), second);
  {
    ServerProcess server(home.home);
    ASSERT_TRUE(server.wait_listening()) << server.log();
    std::string log = stop(server, home.home);
    // The first copy still holds its name, so the second store must go to the next free one.
    EXPECT_NE(log.find("kept the file as " + (home.home / "state.json.newer-2").string()), std::string::npos) << log;
  }
  // Both copies are compared whole: the second run must neither overwrite the first copy nor save
  // a reduced store as its own.
  EXPECT_EQ(store_text(home.home / "state.json.newer"), first);
  EXPECT_EQ(store_text(home.home / "state.json.newer-2"), second);
}

TEST(StoreFiles, LinksPlantedAtTheTemporaryNamesAreNeverFollowed) {
  StoreHome home;
  // The victim lies beside the home, reachable from it only through the links. A write through one
  // would change its text, and setting the store's 0600 through one would change its 0644.
  const auto victim = home.dir / "victim";
  write_text(victim, "keep");
  ::chmod(victim.c_str(), 0644);
  // The names older versions used, before the server runs.
  for (const char* name : {"state.json.tmp", "zenip.sock.tmp", "state.json.newer.tmp"}) {
    std::filesystem::create_symlink(victim, home.home / name);
  }
  ServerProcess server(home.home, {{"ZENIP_SAVE_EVERY_MS", "0"}});
  ASSERT_TRUE(server.wait_listening()) << server.log();
  // Every name this server's writers take next: hidden, after the target, the process
  // id and a number counting from 0.
  const std::string pid = std::to_string(server.pid());
  // These names contain the process id, so they can only be planted once the server runs. For
  // process 4321 the first is .state.json.4321-0.tmp. Numbers the server used while starting are
  // already past.
  for (int number = 0; number < 200; ++number) {
    for (const char* target : {"state.json", "runtime.json", "zenip.sock"}) {
      std::filesystem::create_symlink(
          victim, home.home / ("." + std::string(target) + "." + pid + "-" + std::to_string(number) + ".tmp"));
    }
  }
  auto client = LineClient::to(home.home);
  for (const char* name : {"one", "two", "three"}) {
    EXPECT_TRUE(client.call("session.create", json::object{{"name", name}}).as_object().contains("result"));
  }
  eventually([&] { return store_text(home.state()).find("three") != std::string::npos; });
  EXPECT_NE(store_text(home.state()).find("\"three\""), std::string::npos) << "saved past the planted links";
  stop(server, home.home);
  EXPECT_EQ(store_text(victim), "keep");
  struct stat info {};
  ASSERT_EQ(::stat(victim.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u) << "the link's target keeps its rights";
  // lstat looks at the entry itself, so a state.json that had become a link would fail the next
  // check.
  ASSERT_EQ(::lstat(home.state().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace zenip::testing
