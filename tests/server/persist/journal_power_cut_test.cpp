// Power cuts under the journal: the store's state runs on a FaultEnv that loses every
// byte not yet synced (and every rename whose folder was not synced) at a random call
// of its work: an append, its sync, a full save's temporary file, its rename, the new
// journal, the start's own writes. After each of 200 cuts the store opens from what
// the disk kept, with no damage, and holds every session whose commit was answered as
// saved, in this round and all the rounds before. A kill (journal_crash_test) keeps the
// page cache; this is where a missing sync shows.
//
// And the book's own moves: a power cut at each call of a page moved to another folder,
// of a folder moved into another and back, and of a folder renamed, in random order, by
// a real server in this process, on a disk that loses every entry of a folder not yet
// synced. After each, nothing changed on the disk once its power was off, every page is
// in its old place or its new one (never in neither, never in both), a move answered as
// done is there, and after the restart the store names each page where it is, however
// the move was answered.
//
// The seed is random and printed with any failure; ZENIP_POWER_CUT_SEED repeats a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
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

// The book as the disk holds it: each folder ("left/") and each file ("left/page-0.md")
// with its text. Read with the system's own calls: it is also what the cut's look reads,
// under the disk's lock.
using Tree = std::map<std::string, std::string>;
Tree book_tree(const std::filesystem::path& book) {
  Tree tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(book)) {
    const std::string name = entry.path().lexically_relative(book).string();
    if (entry.is_directory()) {
      tree[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      tree[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return tree;
}

// Where each page is, by its title line ("# Page 0"), as the page's key ("left/page-0");
// a page found twice is answered in `twice`. The title is the first line that starts
// with "# ": a page given an order has front matter above it.
std::map<std::string, std::string> places_of(const Tree& tree, std::vector<std::string>& twice) {
  std::map<std::string, std::string> places;
  for (const auto& [name, text] : tree) {
    if (!name.ends_with(".md")) continue;
    const auto at = text.starts_with("# ") ? 0 : text.find("\n# ");
    if (at == std::string::npos) continue;
    const auto begin = at == 0 ? 0 : at + 1;
    const std::string title = text.substr(begin, text.find('\n', begin) - begin);
    const std::string key = name.substr(0, name.size() - 3);
    if (!places.emplace(title, key).second) twice.push_back(title + " at " + places[title] + " and " + key);
  }
  return places;
}

std::string folder_of_key(const std::string& key) { return key.substr(0, key.find('/')); }

// The text of the conversation a round starts on a page.
std::string conversation_text(const std::string& title, std::size_t round) {
  return "About " + title + " in round " + std::to_string(round);
}

// The page of each conversation, by its text, as the server's store holds it.
std::map<std::string, std::string> conversation_pages(zenip::testing::LineClient& client, const std::string& document) {
  std::map<std::string, std::string> pages;
  const auto listed = client.call("comment.list", json::object{{"document", document}});
  for (const auto& thread : listed.at("result").as_array()) {
    std::string page;
    for (const auto& entry : thread.at("context").as_array()) {
      if (entry.as_object().contains("page")) page = std::string(entry.at("page").as_string());
    }
    pages[std::string(thread.at("body").as_string())] = page;
  }
  return pages;
}

// The moves whose every call gets its cut.
enum MoveKind : std::size_t { page_move, folder_move, folder_rename, move_kinds };
constexpr const char* move_kind_names[move_kinds] = {"page move", "folder move", "folder rename"};

// The page that lives in the folder the folder moves carry about.
const std::string boxed_title = "# Inside";

// Where the folder moves carry the folder "box": from the top into one of the two
// folders, or from the one it is in back to the top. Gives the folder's key, where it
// goes ("" for the top) and the keys of every page once it is there.
struct BoxMove {
  std::string folder;
  std::string into;
  std::map<std::string, std::string> moved;
};
BoxMove plan_box_move(const std::map<std::string, std::string>& places, const std::set<std::string>& folders,
                      std::mt19937_64& random) {
  BoxMove plan;
  const std::string& inside = places.at(boxed_title);
  plan.folder = inside.substr(0, inside.rfind('/'));
  if (plan.folder == "box") {
    plan.into = std::uniform_int_distribution<int>(0, 1)(random) == 0 ? *folders.begin() : *folders.rbegin();
  }
  const std::string to = plan.into.empty() ? std::string("box") : plan.into + "/box";
  plan.moved = places;
  for (auto& [title, key] : plan.moved) {
    if (key.starts_with(plan.folder + "/")) key = to + key.substr(plan.folder.size());
  }
  return plan;
}

// Every conversation the rounds before `round` started names its page where the page
// is: the store follows each rename the disk kept, whether the move was answered as
// done, as failed, or not at all.
void expect_conversations_where_the_pages_are(zenip::testing::LineClient& client, const std::string& document,
                                              const std::vector<std::string>& titles,
                                              const std::map<std::string, std::string>& places, std::size_t round) {
  const auto conversations = conversation_pages(client, document);
  for (std::size_t earlier = 0; earlier < round; ++earlier) {
    for (const auto& title : titles) {
      const auto found = conversations.find(conversation_text(title, earlier));
      ASSERT_NE(found, conversations.end()) << "the conversation of round " << earlier << " on " << title << " is gone";
      EXPECT_EQ(found->second, places.at(title)) << "the store names " << title << " (round " << earlier << ") at "
                                                 << found->second << ", the page is at " << places.at(title);
    }
  }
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
  std::vector<std::string> titles;
  for (int k = 0; k < 4; ++k) {
    titles.push_back("# Page " + std::to_string(k));
    zenip::testing::write_text(book / "left" / ("page-" + std::to_string(k) + ".md"), titles.back() + "\n\nIts own text.\n");
  }
  titles.push_back("# Stays");
  zenip::testing::write_text(book / "right/stays.md", "# Stays\n");
  titles.push_back(boxed_title);
  zenip::testing::write_text(book / "box/inside.md", boxed_title + "\n");
  zenip::testing::FaultEnv disk;
  UseEnv in_use(disk);
  zenip::testing::ScopedEnv home_variable("ZENIP_HOME", home.string());
  zenip::testing::ScopedEnv user_home("HOME", (dir.path() / "home").string());
  zenip::testing::ScopedEnv no_browser("ZENIP_NO_BROWSER", "1");
  // What the disk showed when its power went off: all it may hold after the machine
  // is down, whatever the server still tried.
  std::optional<Tree> at_cut;
  disk.on_power_cut([&] { at_cut = book_tree(book); });

  // Every call to the disk of a page move, a folder move and a folder rename gets its
  // cut, looks too (a cut falls between any two calls): the cuts of each kind go from
  // the first call on until one comes after the move was answered as done; the kinds
  // take turns as the seed has it.
  std::uint64_t next_cut[move_kinds] = {0, 0, 0};
  bool finished[move_kinds] = {false, false, false};
  constexpr std::size_t most_rounds = 2000;

  std::vector<std::string> twice;
  std::map<std::string, std::string> places = places_of(book_tree(book), twice);
  std::string document;
  int answered = 0;
  std::size_t round = 0;
  for (;; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    testing::InProcessServer server(home);
    zenip::testing::LineClient client = zenip::testing::LineClient::to(home);
    const auto opened = client.call("document.open", json::object{{"path", book.string()}});
    document = std::string(opened.at_pointer("/result/id").as_string());
    // The store names each page where it is, after the cut as before it.
    expect_conversations_where_the_pages_are(client, document, titles, places, round);
    if (::testing::Test::HasFatalFailure()) return;
    if (std::all_of(std::begin(finished), std::end(finished), [](bool done) { return done; })) break;
    for (const auto& title : titles) {
      client.call("comment.add", json::object{{"document", document}, {"body", conversation_text(title, round)},
                                              {"author", "user"}, {"page", places.at(title)}});
    }
    ASSERT_LT(round, most_rounds) << "a move that never ends before its cut";
    std::vector<MoveKind> open_kinds;
    for (std::size_t k = 0; k < move_kinds; ++k) {
      if (!finished[k]) open_kinds.push_back(static_cast<MoveKind>(k));
    }
    const MoveKind kind = open_kinds[std::uniform_int_distribution<std::size_t>(0, open_kinds.size() - 1)(random)];
    const char* kind_name = move_kind_names[kind];
    const std::uint64_t cut = next_cut[kind]++;
    std::set<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(book)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory() && !name.starts_with('.') && name != "box") folders.insert(name);
    }
    ASSERT_EQ(folders.size(), 2u);
    // Where each page goes when the move is done.
    std::map<std::string, std::string> moved = places;
    json::value answer;
    disk.cut_power_after(cut, zenip::testing::FaultEnv::Counting::every_call);
    if (kind == page_move) {
      std::vector<std::string> movable = titles;
      std::erase(movable, boxed_title);
      const std::string& title = movable[std::uniform_int_distribution<std::size_t>(0, movable.size() - 1)(random)];
      const std::string from = folder_of_key(places.at(title));
      const std::string to = from == *folders.begin() ? *folders.rbegin() : *folders.begin();
      moved[title] = to + places.at(title).substr(from.size());
      answer = client.call("page.move", json::object{{"document", document}, {"page", places.at(title)}, {"folder", to}});
    } else if (kind == folder_move) {
      const BoxMove plan = plan_box_move(places, folders, random);
      moved = plan.moved;
      answer = client.call("folder.move",
                           json::object{{"document", document}, {"folder", plan.folder}, {"into", plan.into}});
    } else {
      const std::string from = std::uniform_int_distribution<int>(0, 1)(random) == 0 ? *folders.begin() : *folders.rbegin();
      const std::string to = "f" + std::to_string(round);
      for (auto& [title, key] : moved) {
        if (folder_of_key(key) == from) key = to + key.substr(from.size());
      }
      answer = client.call("folder.rename_dir", json::object{{"document", document}, {"folder", from}, {"name", to}});
    }
    const bool done = answer.as_object().contains("result");
    answered += done;
    if (done && !disk.power_is_cut()) finished[kind] = true;
    // The machine goes down now if the cut did not come yet.
    if (!disk.power_is_cut()) disk.cut_power();
    server.stop();
    ASSERT_TRUE(at_cut.has_value());
    EXPECT_EQ(book_tree(book), *at_cut) << "the disk changed after its power went off (" << kind_name
                                        << ", cut at call " << cut << ")";
    at_cut.reset();
    disk.restore_power();

    const auto now = places_of(book_tree(book), twice);
    ASSERT_TRUE(twice.empty()) << "found twice: " << twice.front();
    ASSERT_EQ(now.size(), titles.size()) << "pages lost at a cut during a " << kind_name;
    bool all_moved = true;
    bool none_moved = true;
    for (const auto& title : titles) {
      const std::string& at = now.at(title);
      EXPECT_TRUE(at == places.at(title) || at == moved.at(title))
          << title << " is at " << at << ", neither its old place " << places.at(title) << " nor its new one "
          << moved.at(title);
      all_moved = all_moved && at == moved.at(title);
      none_moved = none_moved && at == places.at(title);
    }
    // A move is whole or not at all; one answered as done is on the disk.
    EXPECT_TRUE(all_moved || none_moved) << kind_name << " cut at call " << cut;
    if (done) {
      EXPECT_TRUE(all_moved) << "a " << kind_name << " answered as done is undone by a cut at call " << cut;
    }
    places = now;
  }
  // Moves of every kind went through calls the cuts fell on, some answered as done.
  for (std::size_t k = 0; k < move_kinds; ++k) EXPECT_GT(next_cut[k], 1u) << move_kind_names[k];
  EXPECT_GE(answered, 3);
  std::printf("power cuts: %zu rounds (page moves %llu, folder moves %llu, folder renames %llu), seed %llu\n", round,
              static_cast<unsigned long long>(next_cut[page_move]),
              static_cast<unsigned long long>(next_cut[folder_move]),
              static_cast<unsigned long long>(next_cut[folder_rename]), static_cast<unsigned long long>(seed));
}

// A page that goes into a folder that fills by a property is moved by the book's
// filing: answered as done, it is in that folder after a power cut.
TEST(BookPowerCut, APageFiledIntoItsFolderIsThereAfterACut) {
  zenip::testing::TempDir dir;
  const std::filesystem::path home = dir.path() / "zenip";
  const std::filesystem::path book = dir.path() / "book";
  std::filesystem::create_directories(home);
  zenip::testing::write_text(book / "zenip.toml", "[[properties]]\nname = \"Status\"\nfile_into = { Done = \"done\" }\n");
  zenip::testing::write_text(book / "plan.md", "# Plan\n");
  zenip::testing::write_text(book / "done" / "old.md", "---\nStatus: Done\n---\n# Old\n");
  zenip::testing::FaultEnv disk;
  UseEnv in_use(disk);
  zenip::testing::ScopedEnv home_variable("ZENIP_HOME", home.string());
  zenip::testing::ScopedEnv user_home("HOME", (dir.path() / "home").string());
  zenip::testing::ScopedEnv no_browser("ZENIP_NO_BROWSER", "1");
  testing::InProcessServer server(home);
  zenip::testing::LineClient client = zenip::testing::LineClient::to(home);
  const auto opened = client.call("document.open", json::object{{"path", book.string()}});
  const std::string document(opened.at_pointer("/result/id").as_string());
  const auto moved = client.call("page.move", json::object{{"document", document}, {"page", "plan"}, {"folder", "done"}});
  ASSERT_EQ(moved.at_pointer("/result/page").as_string(), "done/plan") << json::to_compact(moved);
  disk.cut_power();
  server.stop();
  disk.restore_power();
  const Tree tree = book_tree(book);
  EXPECT_TRUE(tree.contains("done/plan.md"));
  EXPECT_FALSE(tree.contains("plan.md"));
}

}  // namespace
}  // namespace zenip::server::persist
