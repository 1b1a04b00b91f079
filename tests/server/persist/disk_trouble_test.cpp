// A real server whose home the disk stops taking, run in the test process on a
// FaultEnv: full (every write under the home refused with ENOSPC) while four clients
// keep commenting, and unwritable as an immutable folder is (no file made, renamed or
// removed there, EROFS; the files already there still take writes). Every comment
// answered as done is there after a power cut and a restart, the others were answered
// "could not be saved", the status tells of the failure while it lasts, and the server
// goes on by itself once the disk takes writes again. And a journal damaged on the disk
// is kept aside and named, by a server in a process of its own.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/env.hpp"
#include "core/json.hpp"
#include "server/persist/in_process_server.hpp"
#include "support/eventually.hpp"
#include "support/fault_env.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// A home with a session and the fixture book open, the server on it in this process,
// and the disk under both.
struct TroubledHome {
  TempDir dir;
  stdfs::path home = dir.path() / "home";
  stdfs::path book = dir.path() / "book";
  FaultEnv disk;
  UseEnv in_use{disk};
  ScopedEnv home_variable{"ZENIP_HOME", home.string()};
  ScopedEnv save_period{"ZENIP_SAVE_EVERY_MS", "200"};
  std::unique_ptr<server::persist::testing::InProcessServer> server;

  TroubledHome() {
    stdfs::create_directories(home);
    stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "conversations/book", book, stdfs::copy_options::recursive);
  }

  void start() { server = std::make_unique<server::persist::testing::InProcessServer>(home); }

  void open_book() {
    LineClient client = LineClient::to(home);
    client.call("session.create", json::object{{"name", "work"}, {"cwd", book.string()}});
    client.call("document.open", json::object{{"path", book.string()}, {"session", "work"}});
  }

  // The machine loses power: what was not synced is gone and the server goes down
  // (its last writes refused); the power comes back with the disk as it was left.
  void cut_power() {
    disk.cut_power();
    server->stop();
    server.reset();
    disk.restore_power();
  }

  void cut_power_and_start() {
    cut_power();
    start();
  }

  // Full: every change of a file under the home refused for want of space.
  void fill_disk() { disk.fail({.under = home, .error_number = ENOSPC}); }
  // The home folder immutable: nothing made, renamed or removed in it.
  void lock_home() {
    disk.fail({.under = home, .ops = FaultEnv::creates | FaultEnv::renames | FaultEnv::unlinks, .error_number = EROFS});
  }
  void mend_disk() { disk.clear_faults(); }

  json::object status() {
    LineClient client = LineClient::to(home);
    auto answer = client.call("status");
    const auto* result = answer.as_object().if_contains("result");
    if (result == nullptr) throw std::runtime_error("status: " + json::to_compact(answer));
    return result->as_object();
  }

  // The bodies of the comments on the book now.
  std::set<std::string> comment_bodies() {
    LineClient client = LineClient::to(home);
    auto answer = client.call("comment.list", json::object{{"document", "d1"}});
    std::set<std::string> bodies;
    const std::string text = json::to_compact(answer);
    for (std::size_t at = 0; (at = text.find("\"body\":\"", at)) != std::string::npos;) {
      at += 8;
      bodies.insert(text.substr(at, text.find('"', at) - at));
    }
    return bodies;
  }
};

// Adds a comment; its body when answered as done, nothing (and the error in `error`) otherwise.
bool add_comment(LineClient& client, const std::string& body, std::string* error = nullptr) {
  auto answer = client.call("comment.add", json::object{{"document", "d1"}, {"body", body}, {"author", "user"}});
  const auto& reply = answer.as_object();
  if (reply.contains("result")) return true;
  if (error) *error = json::to_compact(reply);
  return false;
}

// Four clients commenting until told to stop, keeping what each was answered.
struct Committers {
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::set<std::string> done;
  std::vector<std::string> errors;
  std::vector<std::thread> threads;

  explicit Committers(const stdfs::path& home) {
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([this, home, t] {
        LineClient client = LineClient::to(home);
        for (int k = 0; !stop; ++k) {
          const std::string body = "client" + std::to_string(t) + "-" + std::to_string(k);
          std::string error;
          const bool saved = add_comment(client, body, &error);
          std::lock_guard lock(mutex);
          if (saved) {
            done.insert(body);
          } else {
            errors.push_back(error);
          }
        }
      });
    }
  }
  std::size_t count_done() {
    std::lock_guard lock(mutex);
    return done.size();
  }
  std::size_t count_errors() {
    std::lock_guard lock(mutex);
    return errors.size();
  }
  void finish() {
    stop = true;
    for (auto& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  }
  ~Committers() { finish(); }
};

TEST(DiskTrouble, AFullDiskLosesNothingAnsweredAsDoneAndTheServerResumesWhenSpaceReturns) {
  TroubledHome home;
  home.start();
  home.open_book();

  Committers committers(home.home);
  ASSERT_TRUE(eventually([&] { return committers.count_done() >= 40; }));
  home.fill_disk();
  ASSERT_TRUE(eventually([&] { return committers.count_errors() >= 40; }));
  auto status = home.status();
  ASSERT_TRUE(status.contains("not_saving")) << json::to_compact(status);
  EXPECT_NE(json::to_compact(status.at("not_saving")).find("No space left on device"), std::string::npos);
  EXPECT_TRUE(status.at("not_saving").as_object().contains("since"));
  committers.finish();
  for (const auto& error : committers.errors) {
    ASSERT_NE(error.find("the change could not be saved: "), std::string::npos) << error;
    ASSERT_NE(error.find("No space left on device"), std::string::npos) << error;
  }

  // The power fails while the disk is full; the server starts once there is room again.
  home.cut_power();
  home.mend_disk();
  home.start();
  const std::set<std::string> found = home.comment_bodies();
  std::size_t lost = 0;
  for (const auto& body : committers.done) lost += found.count(body) == 0;
  EXPECT_EQ(lost, 0u) << "of " << committers.done.size() << " comments answered as done";
  std::cout << "disk full: " << committers.done.size() << " answered as done, " << committers.errors.size()
            << " as not saved, " << lost << " lost\n";

  // Full again, and freed without a restart: what was held is written by itself.
  home.fill_disk();
  LineClient client = LineClient::to(home.home);
  std::string error;
  while (add_comment(client, "held " + std::to_string(found.size()), &error)) {
  }
  EXPECT_NE(error.find("could not be saved"), std::string::npos) << error;
  home.mend_disk();
  EXPECT_TRUE(eventually([&] { return !home.status().contains("not_saving"); }));
  EXPECT_TRUE(add_comment(client, "after the space came back"));
  home.cut_power_and_start();
  EXPECT_EQ(home.comment_bodies().count("after the space came back"), 1u);
}

TEST(DiskTrouble, AHomeThatCannotBeWrittenKeepsTheJournalGoingAndLosesNothing) {
  TroubledHome home;
  home.start();
  home.open_book();
  home.lock_home();

  LineClient client = LineClient::to(home.home);
  std::set<std::string> done;
  for (int i = 0; i < 50; ++i) {
    const std::string body = "locked " + std::to_string(i);
    ASSERT_TRUE(add_comment(client, body)) << "the journal itself can still be written";
    done.insert(body);
  }
  // The full saves fail, and say so; the commits after one are still saved.
  ASSERT_TRUE(eventually([&] { return home.status().contains("state_file_not_replaced"); }));
  EXPECT_FALSE(home.status().contains("not_saving"));
  for (int i = 50; i < 100; ++i) {
    const std::string body = "locked " + std::to_string(i);
    ASSERT_TRUE(add_comment(client, body));
    done.insert(body);
  }
  home.cut_power();
  home.mend_disk();
  home.start();
  const std::set<std::string> found = home.comment_bodies();
  std::size_t lost = 0;
  for (const auto& body : done) lost += found.count(body) == 0;
  EXPECT_EQ(lost, 0u) << "of " << done.size() << " comments answered as done";

  // Unwritable and writable again without a restart: the next save goes through.
  home.lock_home();
  LineClient again = LineClient::to(home.home);
  ASSERT_TRUE(add_comment(again, "while locked"));
  ASSERT_TRUE(eventually([&] { return home.status().contains("state_file_not_replaced"); }));
  home.mend_disk();
  ASSERT_TRUE(add_comment(again, "once open"));
  EXPECT_TRUE(eventually([&] { return !home.status().contains("state_file_not_replaced"); }));
}

TEST(DiskTrouble, ADamagedJournalIsKeptAsideAndTheStatusNamesWhere) {
  TempDir dir;
  const stdfs::path home = dir.path() / "home";
  const stdfs::path book = dir.path() / "book";
  stdfs::create_directories(home);
  stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "conversations/book", book, stdfs::copy_options::recursive);
  auto start = [&] {
    auto server =
        std::make_unique<ServerProcess>(home, std::map<std::string, std::string>{{"ZENIP_SAVE_EVERY_MS", "200"}},
                                        std::vector<std::string>{"server", "run", "--port", "0"}, ZENIP_BINARY,
                                        ServerProcess::Ending::killed_on_purpose);
    EXPECT_TRUE(server->wait_listening()) << server->log();
    return server;
  };
  auto server = start();
  {
    LineClient client = LineClient::to(home);
    client.call("session.create", json::object{{"name", "work"}, {"cwd", book.string()}});
    client.call("document.open", json::object{{"path", book.string()}, {"session", "work"}});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(add_comment(client, "kept " + std::to_string(i)));
  }
  server->signal(SIGKILL);
  ASSERT_EQ(server->wait_exit(), 128 + SIGKILL);
  // A byte of the journal's first entry flipped, as a disk might.
  std::string journal = read_text(home / "state.journal");
  const std::size_t header_end =
      12 + (static_cast<unsigned char>(journal[0]) | static_cast<unsigned char>(journal[1]) << 8);
  ASSERT_GT(journal.size(), header_end + 40);
  journal[header_end + 30] ^= 0x01;
  write_text(home / "state.journal", journal);
  server = start();

  LineClient client = LineClient::to(home);
  auto answer = client.call("status");
  ASSERT_TRUE(answer.as_object().contains("result")) << json::to_compact(answer);
  const auto& status = answer.as_object().at("result").as_object();
  ASSERT_TRUE(status.contains("journal_kept_aside")) << json::to_compact(status);
  const auto& kept = status.at("journal_kept_aside").as_object();
  EXPECT_EQ(kept.at("kept_as").as_string(), (home / "state.journal.bad-1").string());
  EXPECT_EQ(kept.at("offset").to_number<std::uint64_t>(), header_end);
  EXPECT_EQ(read_text(home / "state.journal.bad-1"), journal);
  EXPECT_NE(server->log().find("state.journal.bad-1"), std::string::npos) << server->log();
  // The command line says it too.
  ServerProcess asked(home, {}, {"server", "status"});
  EXPECT_EQ(asked.wait_exit(), 0);
  EXPECT_NE(asked.log().find("kept as " + (home / "state.journal.bad-1").string()), std::string::npos) << asked.log();
}

}  // namespace
}  // namespace zenip::testing
