// Power cuts under the journal: the store's state runs on a FaultEnv that loses every
// byte not yet synced (and every rename whose folder was not synced) at a random call
// of its work: an append, its sync, a full save's temporary file, its rename, the new
// journal, the start's own writes. After each of 200 cuts the store opens from what
// the disk kept, with no damage, and holds every session whose commit was answered as
// saved, in this round and all the rounds before. A kill (journal_crash_test) keeps the
// page cache; this is where a missing sync shows.
//
// And the book's own moves: power cuts at random calls of a page moved to another
// folder or a folder renamed, by a real server in this process; after each, every page
// is still in the book, in its old place or its new one, never in neither.
//
// The seed is random and printed with any failure; ZENIP_POWER_CUT_SEED repeats a run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/env.hpp"
#include "core/json.hpp"
#include "server/persist/in_process_server.hpp"
#include "server/persist/journal_sessions.hpp"
#include "support/fault_env.hpp"
#include "support/scoped.hpp"
#include "support/server_harness.hpp"

namespace zenip::server::persist {
namespace {

std::uint64_t power_cut_seed() {
  if (const char* given = std::getenv("ZENIP_POWER_CUT_SEED"); given != nullptr && *given != '\0') {
    return std::strtoull(given, nullptr, 10);
  }
  return std::random_device{}();
}

TEST(JournalPowerCut, NothingAnsweredAsSavedIsLostAtTwoHundredRandomCuts) {
  const std::uint64_t seed = power_cut_seed();
  SCOPED_TRACE("power cut seed " + std::to_string(seed) + " (ZENIP_POWER_CUT_SEED=" + std::to_string(seed) +
               " repeats this run)");
  std::mt19937_64 random(seed);
  zenip::testing::FaultEnv disk;
  UseEnv in_use(disk);
  zenip::testing::TempDir home;

  std::set<std::string> saved;
  std::uint64_t next = 0;
  std::uint64_t unsaved = 0;
  std::uint64_t checkpoints = 0;
  for (int cut = 0; cut < 200; ++cut) {
    // What the disk kept opens whole and holds everything answered as saved.
    const std::set<std::string> found = testing::sessions_after_restart(home.path());
    std::size_t lost = 0;
    for (const auto& name : saved) lost += found.count(name) == 0;
    ASSERT_EQ(lost, 0u) << "of " << saved.size() << " sessions answered as saved, after cut " << cut;

    auto state = testing::running_state(home.path());
    // Somewhere in the start's own writes, the next commits, or a full save among them.
    disk.cut_power_after(std::uniform_int_distribution<std::uint64_t>(0, 48)(random));
    while (!disk.power_is_cut()) {
      const std::string name = "session " + std::to_string(next++);
      if (testing::add_session(*state, name)) {
        saved.insert(name);
      } else {
        ++unsaved;
      }
      if (std::uniform_int_distribution<int>(0, 5)(random) == 0) {
        state->journal()->checkpoint();
        ++checkpoints;
      }
    }
    // The machine is down: what the state still tries to write is refused.
    state.reset();
    disk.restore_power();
  }
  const std::set<std::string> found = testing::sessions_after_restart(home.path());
  std::size_t lost = 0;
  for (const auto& name : saved) lost += found.count(name) == 0;
  EXPECT_EQ(lost, 0u) << "of " << saved.size() << " sessions answered as saved";
  // The cuts fell on work of every kind: commits saved and refused, full saves.
  EXPECT_GT(saved.size(), 200u);
  EXPECT_GT(unsaved, 20u);
  EXPECT_GT(checkpoints, 100u);
}

// How many times each page's text is found in a .md file below `book`.
std::map<std::string, int> pages_found(const std::filesystem::path& book) {
  std::map<std::string, int> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(book)) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") ++found[zenip::testing::read_text(entry.path())];
  }
  return found;
}

TEST(BookPowerCut, EveryPageIsInItsOldPlaceOrItsNewOneAfterACutDuringAMove) {
  const std::uint64_t seed = power_cut_seed();
  SCOPED_TRACE("power cut seed " + std::to_string(seed) + " (ZENIP_POWER_CUT_SEED=" + std::to_string(seed) +
               " repeats this run)");
  std::mt19937_64 random(seed);
  zenip::testing::TempDir dir;
  const std::filesystem::path home = dir.path() / "zenip";
  const std::filesystem::path book = dir.path() / "book";
  std::filesystem::create_directories(home);
  std::vector<std::string> pages;
  for (int k = 0; k < 4; ++k) {
    pages.push_back("# Page " + std::to_string(k) + "\n\nIts own text.\n");
    zenip::testing::write_text(book / "left" / ("page-" + std::to_string(k) + ".md"), pages.back());
  }
  zenip::testing::write_text(book / "right/stays.md", "# Stays\n");
  pages.push_back("# Stays\n");
  zenip::testing::FaultEnv disk;
  UseEnv in_use(disk);
  zenip::testing::ScopedEnv home_variable("ZENIP_HOME", home.string());
  zenip::testing::ScopedEnv user_home("HOME", (dir.path() / "home").string());
  zenip::testing::ScopedEnv no_browser("ZENIP_NO_BROWSER", "1");

  int moves = 0;
  int renames = 0;
  int answered = 0;
  for (int cut = 0; cut < 24; ++cut) {
    const auto found = pages_found(book);
    for (const auto& page : pages) {
      ASSERT_GE(found.count(page) ? found.at(page) : 0, 1) << "lost after cut " << cut << ": " << page;
    }
    testing::InProcessServer server(home);
    zenip::testing::LineClient client = zenip::testing::LineClient::to(home);
    const auto opened = client.call("document.open", json::object{{"path", book.string()}});
    const std::string document(opened.at_pointer("/result/id").as_string());
    // Where each page of the left and right folders is now, as the server lists the book.
    std::vector<std::string> keys;
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(book)) {
      if (!entry.is_directory() || entry.path().filename().string().starts_with('.')) continue;
      folders.push_back(entry.path().filename().string());
      for (const auto& file : std::filesystem::directory_iterator(entry.path())) {
        if (file.path().extension() == ".md") {
          keys.push_back(entry.path().filename().string() + "/" + file.path().stem().string());
        }
      }
    }
    ASSERT_FALSE(keys.empty());
    ASSERT_EQ(folders.size(), 2u);
    disk.cut_power_after(std::uniform_int_distribution<std::uint64_t>(0, 12)(random));
    json::value answer;
    if (std::uniform_int_distribution<int>(0, 2)(random) != 0) {
      const std::string& key = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
      const std::string from = key.substr(0, key.find('/'));
      const std::string& to = from == folders[0] ? folders[1] : folders[0];
      answer = client.call("page.move", json::object{{"document", document}, {"page", key}, {"folder", to}});
      ++moves;
    } else {
      const std::string& folder = folders[std::uniform_int_distribution<std::size_t>(0, 1)(random)];
      answer = client.call("folder.rename_dir", json::object{{"document", document},
                                                             {"folder", folder},
                                                             {"name", folder + "-" + std::to_string(cut)}});
      ++renames;
    }
    answered += answer.as_object().contains("result");
    // The machine goes down now if the cut did not come yet.
    if (!disk.power_is_cut()) disk.cut_power();
    server.stop();
    disk.restore_power();
  }
  const auto found = pages_found(book);
  for (const auto& page : pages) EXPECT_GE(found.count(page) ? found.at(page) : 0, 1) << "lost: " << page;
  // The cuts fell on moves of both kinds, some of them done before the cut.
  EXPECT_GT(moves, 0);
  EXPECT_GT(renames, 0);
  EXPECT_GT(answered, 0);
}

}  // namespace
}  // namespace zenip::server::persist
