// Crashes with the journal on: a child process commits from several threads at once,
// each telling the parent what it was told was durable, and is killed with SIGKILL at
// random moments. After every kill the store loads, holds every change that was
// acknowledged, and no id or event number acknowledged once is ever handed out again.
//
// The child is this test binary run again through /proc/self/exe with only the
// disabled child test selected. ZENIP_JOURNAL_CRASH_RUNS sets the number of kills
// (bench/store_crash.sh runs many more).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/error.hpp"
#include "server/persist/ids.hpp"
#include "server/state/commit.hpp"
#include "server/state/journal.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"
#include "server/persist/crash_child.hpp"
#include "server/persist/store_files.hpp"

namespace zenip::server::persist {
namespace {

namespace stdfs = std::filesystem;

constexpr const char* journal_home_variable = "ZENIP_JOURNAL_CRASH_HOME";
constexpr const char* journal_report_variable = "ZENIP_JOURNAL_CRASH_FD";
constexpr const char* journal_checkpoints_variable = "ZENIP_JOURNAL_CRASH_CHECKPOINTS";
constexpr int committers = 4;

std::string committer_session(int t) { return "committer " + std::to_string(t); }

// One commit of committer `t`: its session's brief becomes `k`, a comment id is
// minted and one event logged. What it was given, once durable, goes to the parent.
struct Acknowledged {
  int committer = 0;
  std::uint64_t k = 0;
  std::uint64_t id = 0;
  std::uint64_t seq = 0;
};

void commit_forever(ServerState& state, int t, int report) {
  const std::string name = committer_session(t);
  std::uint64_t first = 1;  // on from what the last child left
  {
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      if (session.name == name && session.brief) first = std::stoull(*session.brief) + 1;
    }
  }
  for (std::uint64_t k = first;; ++k) {
    Acknowledged ack{t, k, 0, 0};
    commit_state_events(state, [&](Store& store, ChangeList& changes) {
      auto session = std::find_if(store.sessions.begin(), store.sessions.end(),
                                  [&](const model::Session& s) { return s.name == name; });
      if (session == store.sessions.end()) {
        model::Session made;
        made.id = mint_id(store.counters, IdKind::session);
        made.name = name;
        store.sessions.push_back(made);
        session = std::prev(store.sessions.end());
      }
      session->brief = std::to_string(k);
      mint_id(store.counters, IdKind::comment);
      ack.id = store.counters.comment;
      ack.seq = store.cursor + 1;
      changes.push(session->id, std::nullopt, model::SessionClosed{});
    });
    state.journal()->wait_durable_blocking(state.commits.load());
    std::string line = std::to_string(ack.committer) + " " + std::to_string(ack.k) + " " + std::to_string(ack.id) +
                       " " + std::to_string(ack.seq) + "\n";
    if (::write(report, line.data(), line.size()) < 0) return;
  }
}

TEST(JournalCrashChild, DISABLED_CommitsWithoutEnd) {
  const char* home = std::getenv(journal_home_variable);
  const char* fd_text = std::getenv(journal_report_variable);
  if (home == nullptr || fd_text == nullptr) GTEST_SKIP() << "run by JournalCrash only";
  const int report = std::atoi(fd_text);
  auto state = new_server_state(stdfs::path(home) / "state.json");
  // As the server does: the journal, and commits that leave whole saves to the saver.
  state->start_journal();
  state->saver_running = true;
  std::vector<std::thread> threads;
  for (int t = 0; t < committers; ++t) threads.emplace_back([&, t] { commit_forever(*state, t, report); });
  // Full saves one after another, as often as they can run: kills land in every step of
  // one (the mark, state.json's rename, the new journal) while commits go on.
  if (std::getenv(journal_checkpoints_variable) != nullptr) {
    threads.emplace_back([&] {
      for (;;) state->journal()->checkpoint();
    });
  }
  for (auto& thread : threads) thread.join();
}

// What the parent heard: per committer its last k, every id and seq acknowledged.
struct Heard {
  std::map<int, std::uint64_t> last_k;
  std::set<std::uint64_t> ids;
  std::set<std::uint64_t> seqs;
  std::uint64_t count = 0;
  std::vector<std::string> reused;
  std::string pending;
};

// Reads what is there within `timeout_ms`; false at the end of the pipe.
bool hear(int fd, Heard& heard, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, timeout_ms) <= 0) return true;
  char buffer[8192];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  heard.pending.append(buffer, static_cast<std::size_t>(n));
  for (std::size_t end; (end = heard.pending.find('\n')) != std::string::npos;) {
    std::istringstream line(heard.pending.substr(0, end));
    heard.pending.erase(0, end + 1);
    Acknowledged ack;
    line >> ack.committer >> ack.k >> ack.id >> ack.seq;
    heard.last_k[ack.committer] = std::max(heard.last_k[ack.committer], ack.k);
    if (!heard.ids.insert(ack.id).second) heard.reused.push_back("comment id " + std::to_string(ack.id));
    if (!heard.seqs.insert(ack.seq).second) heard.reused.push_back("event " + std::to_string(ack.seq));
    ++heard.count;
  }
  return true;
}

int journal_crash_runs() {
  const char* text = std::getenv("ZENIP_JOURNAL_CRASH_RUNS");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 50;
}

void kill_and_check(int total);

TEST(JournalCrash, WhatWasAcknowledgedSurvivesAKillAndNoIdComesTwice) { kill_and_check(journal_crash_runs()); }

TEST(JournalCrash, WhatWasAcknowledgedSurvivesKillsAmidFullSaves) {
  zenip::testing::ScopedEnv checkpoints(journal_checkpoints_variable, "1");
  kill_and_check(std::max(journal_crash_runs() / 2, 1));
}

void kill_and_check(int total) {
  zenip::testing::TempDir home;
  const stdfs::path state_file = home.path() / "state.json";
  std::mt19937 random(20261219);
  Heard heard;
  std::uint64_t lost = 0;
  for (int run = 0; run < total; ++run) {
    SCOPED_TRACE("kill " + std::to_string(run + 1));
    auto child = testing::start_crash_child("JournalCrashChild.DISABLED_CommitsWithoutEnd", home.path(),
                                            journal_home_variable, journal_report_variable);
    // Kill at a random moment: while it loads and replays, or amid commits.
    const std::uint64_t wanted = heard.count + random() % 200;
    for (int waited = 0; heard.count < wanted && waited < 400; ++waited) {
      if (!hear(child.report, heard, 50)) break;
    }
    ::usleep(static_cast<useconds_t>(random() % 3000));
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
    while (hear(child.report, heard, 1000)) {
    }
    ::close(child.report);

    std::shared_ptr<ServerState> state;
    ASSERT_NO_THROW(state = new_server_state(state_file));
    auto store = state->lock_store();
    for (const auto& [t, k] : heard.last_k) {
      auto session = std::find_if(store->sessions.begin(), store->sessions.end(),
                                  [&](const model::Session& s) { return s.name == committer_session(t); });
      if (session == store->sessions.end() || std::stoull(session->brief.value_or("0")) < k) {
        ++lost;
        ADD_FAILURE() << committer_session(t) << " acknowledged " << k << ", the store holds "
                      << (session == store->sessions.end() ? std::string("no session") : session->brief.value_or("none"));
      }
    }
    if (!heard.ids.empty() && store->counters.comment < *heard.ids.rbegin()) ++lost;
    if (!heard.seqs.empty() && store->cursor < *heard.seqs.rbegin()) ++lost;
    ASSERT_EQ(lost, 0u) << "an acknowledged change is gone after kill " << run + 1;
  }
  EXPECT_TRUE(heard.reused.empty()) << heard.reused.size() << " acknowledged numbers came twice, first "
                                    << heard.reused.front();
  EXPECT_GT(heard.count, 0u) << "the children never acknowledged a commit";
  EXPECT_EQ(testing::file_mode(home.path() / "state.journal"), "600");
  // A kill is no damage: no journal was ever kept aside.
  for (const auto& entry : stdfs::directory_iterator(home.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("state.journal.bad")) << entry.path();
  }
  std::cout << "journal crash: " << total << " kills, " << heard.count << " acknowledged, lost " << lost
            << ", reused " << heard.reused.size() << "\n";
}

}  // namespace
}  // namespace zenip::server::persist
