// Crashes while saving: a child process changes the store continuously, telling after
// each save that completed, and is killed with SIGKILL at random moments. Every start
// afterwards must load the store, every change whose save completed must be there, and
// the half-written save files a killed child left are gone once the next one started.
//
// The child is this test binary run again through /proc/self/exe with only the
// disabled child test selected. ZENIP_STORE_CRASH_RUNS sets the number of kills
// (bench/store_crash.sh runs many more).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "server/state/commit.hpp"
#include "server/state/server_state.hpp"
#include "server/persist/file.hpp"
#include "server/persist/ids.hpp"
#include "server/persist/load.hpp"
#include "server/persist/store_files.hpp"
#include "support/scoped.hpp"
#include "server/persist/crash_child.hpp"

namespace zenip::server::persist {
namespace {

namespace stdfs = std::filesystem;

constexpr const char* home_variable = "ZENIP_STORE_CRASH_HOME";
constexpr const char* report_variable = "ZENIP_STORE_CRASH_FD";
constexpr std::size_t sessions_kept = 40;

// The child: load, then change and save without end, writing the session counter to
// the report pipe after each save that completed.
TEST(StoreCrashChild, DISABLED_ChangesWithoutEnd) {
  const char* home = std::getenv(home_variable);
  const char* fd_text = std::getenv(report_variable);
  if (home == nullptr || fd_text == nullptr) GTEST_SKIP() << "run by StoreCrash only";
  int report = std::atoi(fd_text);
  auto state = new_server_state(stdfs::path(home) / "state.json");
  for (;;) {
    std::uint64_t counter = 0;
    commit_state_events(*state, [&](Store& store, ChangeList&) {
      model::Session session;
      session.id = mint_id(store.counters, IdKind::session);
      session.name = "session " + session.id;
      session.brief = std::string(200, 'x');
      store.sessions.push_back(std::move(session));
      if (store.sessions.size() > sessions_kept) store.sessions.erase(store.sessions.begin());
      counter = store.counters.session;
    });
    if (state->dirty) continue;  // the save failed; nothing to report
    std::string line = std::to_string(counter) + "\n";
    if (::write(report, line.data(), line.size()) < 0) return;
  }
}

// Reads the counters reported so far into `last`; false at the end of the pipe.
bool read_reports(int fd, std::uint64_t& last, std::string& pending, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return true;
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  pending.append(buffer, static_cast<std::size_t>(n));
  for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
    last = std::stoull(pending.substr(0, end));
    pending.erase(0, end + 1);
  }
  return true;
}

// The temporary save files in the home of one process (`.state.json.<pid>-<n>.tmp`,
// `.state.journal.<pid>-<n>.tmp`), or of any process when `pid` is 0.
std::vector<std::string> save_leftovers(const stdfs::path& home, pid_t pid) {
  std::vector<std::string> found;
  for (const auto& entry : stdfs::directory_iterator(home)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".tmp")) continue;
    for (std::string_view file : {".state.json.", ".state.journal."}) {
      if (!name.starts_with(file)) continue;
      if (pid == 0 || name.substr(file.size()).starts_with(std::to_string(pid) + "-")) found.push_back(name);
    }
  }
  return found;
}

int runs() {
  const char* text = std::getenv("ZENIP_STORE_CRASH_RUNS");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 200;
}

TEST(StoreCrash, EverySaveThatCompletedSurvivesAKill) {
  zenip::testing::TempDir home;
  const stdfs::path state_file = home.path() / "state.json";
  std::mt19937 random(20261217);
  std::uint64_t acknowledged = 0;
  int total = runs();
  int kills_that_left_files = 0;
  std::optional<pid_t> killed_before;
  for (int run = 0; run < total; ++run) {
    SCOPED_TRACE("kill " + std::to_string(run + 1));
    auto child = testing::start_crash_child("StoreCrashChild.DISABLED_ChangesWithoutEnd", home.path(), home_variable,
                                            report_variable);
    // Kill at a random moment: while it loads, between saves or inside one.
    std::uint64_t wanted = acknowledged + random() % 4;
    std::string pending;
    bool reported = false;
    for (int waited = 0; acknowledged < wanted && waited < 200; ++waited) {
      const std::uint64_t before = acknowledged;
      if (!read_reports(child.report, acknowledged, pending, 50)) break;
      reported = reported || acknowledged != before;
    }
    // A child that saved has loaded the store: what the one before it left is gone.
    if (reported && killed_before) {
      EXPECT_EQ(save_leftovers(home.path(), *killed_before), std::vector<std::string>{});
    }
    ::usleep(static_cast<useconds_t>(random() % 4000));
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
    while (read_reports(child.report, acknowledged, pending, 1000)) {
    }
    ::close(child.report);
    if (!save_leftovers(home.path(), child.pid).empty()) ++kills_that_left_files;
    killed_before = child.pid;

    Store loaded;
    ASSERT_NO_THROW(loaded = load_store(state_file));
    ASSERT_GE(loaded.counters.session, acknowledged) << "a completed save was lost";
    if (loaded.counters.session > 0) {
      ASSERT_FALSE(loaded.sessions.empty());
      EXPECT_EQ(loaded.sessions.back().id, "s" + std::to_string(loaded.counters.session));
    }
    acknowledged = loaded.counters.session;
  }
  EXPECT_GT(acknowledged, 0u) << "the children never completed a save";
  EXPECT_EQ(testing::file_mode(state_file), "600");
  // The next start clears what the killed children left, and only that.
  const stdfs::path ours = home.path() / (".state.json." + std::to_string(::getppid()) + "-7.tmp");
  zenip::testing::write_text(ours, "a save of a process that still runs");
  EXPECT_GT(kills_that_left_files, 0) << "no kill fell inside a save";
  auto started = new_server_state(state_file);
  EXPECT_EQ(save_leftovers(home.path(), 0), std::vector<std::string>{ours.filename().string()});
}

}  // namespace
}  // namespace zenip::server::persist
