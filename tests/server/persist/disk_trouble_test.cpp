// A real server whose home the disk stops taking: on a small tmpfs filled while four
// clients keep commenting, and in a folder made immutable. Every comment answered as
// done is there after a kill and a restart, the others were answered "could not be
// saved", the status tells of the failure while it lasts, and the server goes on by
// itself once the disk takes writes again. Needs a tmpfs mount and chattr (root);
// skipped where the machine allows neither.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/json.hpp"
#include "support/eventually.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"
#include "support/tmpfs_mount.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// Sets or clears the immutable flag of a folder; false where the system refuses.
bool set_immutable(const stdfs::path& folder, bool on) {
  const std::string command = std::string("chattr ") + (on ? "+i " : "-i ") + folder.string() + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Writes a file until the disk is full.
void fill_disk(const stdfs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(65536, 'x');
  for (std::size_t size = block.size(); size > 0;) {
    if (::write(fd, block.data(), size) < 0) {
      ASSERT_EQ(errno, ENOSPC);
      size /= 2;
    }
  }
  ::close(fd);
}

// A home with a session and the fixture book open, and the server on it.
struct TroubledHome {
  TempDir dir;
  stdfs::path home = dir.path() / "home";
  stdfs::path book = dir.path() / "book";
  std::unique_ptr<ServerProcess> server;

  TroubledHome() {
    stdfs::create_directories(home);
    stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "conversations/book", book, stdfs::copy_options::recursive);
  }

  void start() {
    server = std::make_unique<ServerProcess>(home, std::map<std::string, std::string>{{"ZENIP_SAVE_EVERY_MS", "200"}},
                                             std::vector<std::string>{"server", "run", "--port", "0"});
    ASSERT_TRUE(server->wait_listening()) << server->log();
  }

  void open_book() {
    LineClient client = LineClient::to(home);
    client.call("session.create", json::object{{"name", "work"}, {"cwd", book.string()}});
    client.call("document.open", json::object{{"path", book.string()}, {"session", "work"}});
  }

  void kill_and_start() {
    server->signal(SIGKILL);
    server->wait_exit();
    start();
  }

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
  TmpfsMount disk(home.home, "8m");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  home.start();
  home.open_book();

  Committers committers(home.home);
  ASSERT_TRUE(eventually([&] { return committers.count_done() >= 40; }));
  fill_disk(home.home / "filler");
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

  // Killed while full; started once there is room again.
  home.server->signal(SIGKILL);
  home.server->wait_exit();
  stdfs::remove(home.home / "filler");
  home.start();
  const std::set<std::string> found = home.comment_bodies();
  std::size_t lost = 0;
  for (const auto& body : committers.done) lost += found.count(body) == 0;
  EXPECT_EQ(lost, 0u) << "of " << committers.done.size() << " comments answered as done";
  std::cout << "disk full: " << committers.done.size() << " answered as done, " << committers.errors.size()
            << " as not saved, " << lost << " lost\n";

  // Full again, and freed without a restart: what was held is written by itself.
  fill_disk(home.home / "filler");
  LineClient client = LineClient::to(home.home);
  std::string error;
  while (add_comment(client, "held " + std::to_string(found.size()), &error)) {
  }
  EXPECT_NE(error.find("could not be saved"), std::string::npos) << error;
  stdfs::remove(home.home / "filler");
  EXPECT_TRUE(eventually([&] { return !home.status().contains("not_saving"); }));
  EXPECT_TRUE(add_comment(client, "after the space came back"));
  home.kill_and_start();
  EXPECT_EQ(home.comment_bodies().count("after the space came back"), 1u);
}

TEST(DiskTrouble, AHomeThatCannotBeWrittenKeepsTheJournalGoingAndLosesNothing) {
  TroubledHome home;
  TmpfsMount disk(home.home, "64m");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  home.start();
  home.open_book();
  if (!set_immutable(home.home, true)) GTEST_SKIP() << "chattr +i is refused here";
  struct Unlocked {
    stdfs::path folder;
    ~Unlocked() { set_immutable(folder, false); }
  } unlocked{home.home};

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
  home.server->signal(SIGKILL);
  home.server->wait_exit();
  set_immutable(home.home, false);
  home.start();
  const std::set<std::string> found = home.comment_bodies();
  std::size_t lost = 0;
  for (const auto& body : done) lost += found.count(body) == 0;
  EXPECT_EQ(lost, 0u) << "of " << done.size() << " comments answered as done";

  // Unwritable and writable again without a restart: the next save goes through.
  ASSERT_TRUE(set_immutable(home.home, true));
  LineClient again = LineClient::to(home.home);
  ASSERT_TRUE(add_comment(again, "while locked"));
  ASSERT_TRUE(eventually([&] { return home.status().contains("state_file_not_replaced"); }));
  set_immutable(home.home, false);
  ASSERT_TRUE(add_comment(again, "once open"));
  EXPECT_TRUE(eventually([&] { return !home.status().contains("state_file_not_replaced"); }));
}

TEST(DiskTrouble, ADamagedJournalIsKeptAsideAndTheStatusNamesWhere) {
  TroubledHome home;
  home.start();
  home.open_book();
  {
    LineClient client = LineClient::to(home.home);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(add_comment(client, "kept " + std::to_string(i)));
  }
  home.server->signal(SIGKILL);
  home.server->wait_exit();
  // A byte of the journal's first entry flipped, as a disk might.
  std::string journal = read_text(home.home / "state.journal");
  const std::size_t header_end = 12 + (static_cast<unsigned char>(journal[0]) | static_cast<unsigned char>(journal[1]) << 8);
  ASSERT_GT(journal.size(), header_end + 40);
  journal[header_end + 30] ^= 0x01;
  write_text(home.home / "state.journal", journal);
  home.start();

  auto status = home.status();
  ASSERT_TRUE(status.contains("journal_kept_aside")) << json::to_compact(status);
  const auto& kept = status.at("journal_kept_aside").as_object();
  EXPECT_EQ(kept.at("kept_as").as_string(), (home.home / "state.journal.bad-1").string());
  EXPECT_EQ(kept.at("offset").to_number<std::uint64_t>(), header_end);
  EXPECT_EQ(read_text(home.home / "state.journal.bad-1"), journal);
  EXPECT_NE(home.server->log().find("state.journal.bad-1"), std::string::npos) << home.server->log();
  // The command line says it too.
  ServerProcess asked(home.home, {}, {"server", "status"});
  EXPECT_EQ(asked.wait_exit(), 0);
  EXPECT_NE(asked.log().find("kept as " + (home.home / "state.journal.bad-1").string()), std::string::npos)
      << asked.log();
}

}  // namespace
}  // namespace zenip::testing
