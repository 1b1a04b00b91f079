// The journal writes what changed: every kind of change a commit makes (the recorded
// mix) replays, from entries of changes, to exactly the stores the whole records gave,
// after a kill at any entry; a journal written in the former format (whole records)
// still replays to them; an entry's size follows the change, not the record it edits;
// and an entry that cannot be applied, however damaged, leaves the store as the entries
// before it did.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "core/json.hpp"
#include "core/record.hpp"
#include "server/persist/change_mix.hpp"
#include "server/persist/journal_entry.hpp"
#include "server/persist/journal_file.hpp"
#include "server/persist/layout.hpp"
#include "server/persist/load.hpp"
#include "server/persist/store_files.hpp"
#include "support/scoped.hpp"

namespace zenip::server::persist {
namespace {

namespace stdfs = std::filesystem;
using testing::mix_base;
using testing::mix_steps;
using testing::mix_stores;

// Where each frame of a journal ends, the header's first.
std::vector<std::size_t> frame_ends(std::string_view journal) {
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  while (at + 12 <= journal.size()) {
    std::uint32_t length = 0;
    for (int i = 4; i-- > 0;) length = (length << 8) | static_cast<unsigned char>(journal[at + i]);
    at += 12 + length;
    ends.push_back(at);
  }
  return ends;
}

// The mix written by today's writer: state.json of the base, then one entry per step.
std::string journal_of_changes(const std::string& state_bytes) {
  std::string text = journal_start(state_hash(state_bytes));
  const std::vector<Store> stores = mix_stores();
  const auto steps = mix_steps();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const JournalEntry entry = diff_stores(stores[i], stores[i + 1], i + 1, steps[i].threads, steps[i].all_threads);
    text += frame(record::to_compact(entry));
  }
  return text;
}

struct Home {
  zenip::testing::TempDir dir;
  stdfs::path state = dir.path() / "state.json";
  stdfs::path journal = dir.path() / "state.journal";

  // The store after replaying `journal_bytes` onto `state_bytes`, and how many entries.
  std::pair<Store, std::size_t> replay(const std::string& state_bytes, std::string_view journal_bytes) {
    fs::write_file_atomic(state, state_bytes, 0600);
    fs::write_file_atomic(journal, journal_bytes, 0600);
    Store store = load_store(state);
    Replay done = replay_journal(state, store);
    EXPECT_FALSE(done.kept_aside) << done.damage;
    return {std::move(store), done.applied};
  }
};

std::string old_fixture(const std::string& name) { return fs::read_file(testing::fixture("journal-old-entries") / name); }

TEST(JournalChanges, EveryStepAsItsChangesGivesTheStoreAfterIt) {
  const std::vector<Store> stores = mix_stores();
  const auto steps = mix_steps();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    const JournalEntry entry = diff_stores(stores[i], stores[i + 1], i + 1, steps[i].threads, steps[i].all_threads);
    Store applied = stores[i];
    apply_entry(applied, record::from_text<JournalEntry>(record::to_compact(entry)));
    EXPECT_TRUE(applied == stores[i + 1]);
  }
}

TEST(JournalChanges, AKillAtAnyEntryReplaysToTheSameStoreAsTheWholeRecordsGave) {
  const std::string state_bytes = old_fixture("state.json");
  const std::string whole = old_fixture("state.journal");
  const std::string changes = journal_of_changes(state_bytes);
  const std::vector<Store> stores = mix_stores();
  Home home;
  ASSERT_TRUE(load_store(testing::fixture("journal-old-entries") / "state.json") == stores.front());
  const auto whole_ends = frame_ends(whole);
  const auto change_ends = frame_ends(changes);
  ASSERT_EQ(whole_ends.size(), stores.size());
  ASSERT_EQ(change_ends.size(), stores.size());
  for (std::size_t k = 0; k < stores.size(); ++k) {
    SCOPED_TRACE("killed after entry " + std::to_string(k));
    auto [from_whole, whole_applied] = home.replay(state_bytes, std::string_view(whole).substr(0, whole_ends[k]));
    EXPECT_EQ(whole_applied, k);
    EXPECT_TRUE(from_whole == stores[k]);
    auto [from_changes, changes_applied] = home.replay(state_bytes, std::string_view(changes).substr(0, change_ends[k]));
    EXPECT_EQ(changes_applied, k);
    EXPECT_TRUE(from_changes == from_whole);
    // Killed in the middle of the next append: its part is dropped.
    if (k + 1 < stores.size()) {
      const std::size_t cut = (change_ends[k] + change_ends[k + 1]) / 2;
      auto [cut_store, cut_applied] = home.replay(state_bytes, std::string_view(changes).substr(0, cut));
      EXPECT_EQ(cut_applied, k);
      EXPECT_TRUE(cut_store == stores[k]);
    }
  }
}

TEST(JournalChanges, AReplyCostsTheReplyNotItsConversation) {
  Store before = mix_base();
  model::Comment& thread = before.comments[0];
  for (int r = 0; r < 200; ++r) {
    thread.replies.push_back(testing::mix_reply("r" + std::to_string(1000 + r), r, std::string(1000, 'a')));
  }
  Store after = before;
  model::Comment& replied = after.comments[0];
  const model::Reply reply = testing::mix_reply("r2000", 500, std::string(1000, 'b'));
  replied.replies.push_back(reply);
  replied.updated_at = testing::mix_time(500);
  replied.status = model::CommentStatus::pending;
  // Beyond what every entry holds (the cursor, the counters, the layout marks):
  const std::size_t fixed = record::to_compact(diff_stores(before, before, 1, {}, false)).size();
  auto cost = [&](const Store& now, const std::vector<std::string>& threads) {
    return record::to_compact(diff_stores(before, now, 1, threads, false)).size() - fixed;
  };
  EXPECT_LT(cost(after, {replied.id}), record::to_compact(reply).size() + 200);
  // A read mark, a status, a fold of a page among many: a few bytes.
  Store seen = before;
  seen.comments[0].seen_at = testing::mix_time(600);
  EXPECT_LT(cost(seen, {seen.comments[0].id}), 120u);
  Store resolved = before;
  resolved.comments[0].status = model::CommentStatus::resolved;
  EXPECT_LT(cost(resolved, {resolved.comments[0].id}), 120u);
  Store folded = before;
  folded.documents[0].folds["page-9"]["Details"] = false;
  EXPECT_LT(cost(folded, {}), 120u);
}

// A reply commit names the replies it touched: the entry compares those alone and is the
// entry the thread named whole gives; where another commit named the thread whole, all.
TEST(JournalChanges, AThreadNamedByTheRepliesTouchedGivesTheEntryOfTheWholeThread) {
  Store before = mix_base();
  const std::string id = before.comments[0].id;
  for (int r = 0; r < 20; ++r) {
    before.comments[0].replies.push_back(testing::mix_reply("r" + std::to_string(1000 + r), r, "reply"));
  }
  struct Case {
    std::string name;
    void (*change)(model::Comment&);
    std::vector<std::size_t> positions;
    std::vector<std::string> whole;  // named whole by another commit of the group
  };
  const std::vector<Case> cases = {
      {"one reply added",
       [](model::Comment& c) { c.replies.push_back(testing::mix_reply("r2000", 90, "new")); },
       {},
       {}},
      {"a reply added, an earlier one's marks renumbered",
       [](model::Comment& c) {
         c.replies.push_back(testing::mix_reply("r2000", 90, "new"));
         c.replies[3].code_marks.push_back(model::CodeMark{4, 2, 1, "cpp"});
         c.updated_at = testing::mix_time(90);
       },
       {3, 20},
       {}},
      {"two replies added by two commits",
       [](model::Comment& c) {
         c.replies.push_back(testing::mix_reply("r2000", 90, "one"));
         c.replies.push_back(testing::mix_reply("r2001", 91, "two"));
       },
       {20, 21},
       {}},
      {"a reply edited by a commit naming the thread whole",
       [](model::Comment& c) {
         c.replies[5].body = "edited";
         c.replies.push_back(testing::mix_reply("r2000", 90, "new"));
       },
       {},
       {"whole"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store after = before;
    c.change(after.comments[0]);
    std::vector<std::string> whole;
    if (!c.whole.empty()) whole.push_back(id);
    const JournalEntry named = diff_stores(before, after, 1, whole, false, {{id, c.positions}});
    const JournalEntry expected = diff_stores(before, after, 1, {id}, false);
    ASSERT_TRUE(named.threads && named.threads->edit.size() == 1u);
    EXPECT_TRUE(named == expected) << record::to_compact(named) << "\n" << record::to_compact(expected);
    Store applied = before;
    apply_entry(applied, record::from_text<JournalEntry>(record::to_compact(named)));
    EXPECT_TRUE(applied == after);
  }
  // What the named replies leave out is not looked at: the comparison follows the change.
  Store edited = before;
  edited.comments[0].replies[5].body = "edited";
  const JournalEntry narrowed = diff_stores(before, edited, 1, {}, false, {{id, {}}});
  EXPECT_TRUE(!narrowed.threads || narrowed.threads->edit.empty());
}

TEST(JournalChanges, AnEntryThatCannotBeAppliedLeavesTheStoreOfTheEntriesBefore) {
  const std::string state_bytes = old_fixture("state.json");
  const std::vector<Store> stores = mix_stores();
  const auto steps = mix_steps();
  std::string text = journal_start(state_hash(state_bytes));
  text += frame(record::to_compact(diff_stores(stores[0], stores[1], 1, steps[0].threads, false)));
  // A session's edit that applies, then the edit of a thread that is not there.
  Store edited = stores[1];
  edited.sessions[0].title = "half applied";
  JournalEntry bad = diff_stores(stores[1], edited, 2, {}, false);
  ASSERT_TRUE(bad.sessions && !bad.sessions->edit.empty());
  bad.threads = RecordChanges<model::Comment>{};
  bad.threads->edit.push_back({"c99", json::object{{"body", "nobody"}}});
  text += frame(record::to_compact(bad));
  Home home;
  fs::write_file_atomic(home.state, state_bytes, 0600);
  fs::write_file_atomic(home.journal, text, 0600);
  Store store = load_store(home.state);
  Replay done = replay_journal(home.state, store);
  EXPECT_EQ(done.applied, 1u);
  EXPECT_TRUE(done.kept_aside);
  EXPECT_NE(done.damage.find("c99"), std::string::npos) << done.damage;
  EXPECT_TRUE(store == stores[1]);
}

// A value put in place of one an entry holds: of every kind, and sizes far past any list.
json::value odd_value(std::mt19937& random) {
  switch (random() % 9) {
    case 0: return nullptr;
    case 1: return true;
    case 2: return -1;
    case 3: return 1.5;
    case 4: return "c99";
    case 5: return json::array{7, json::object{{"body", 1}}};
    case 6: return json::object{{"size", 1000000000000}};
    case 7: return 1000000000000;
    default: return 2;
  }
}

void damage_value(json::value& root, std::mt19937& random) {
  std::vector<json::value*> nodes{&root};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (auto* o = nodes[i]->if_object()) {
      for (auto& m : *o) nodes.push_back(&m.value());
    } else if (auto* a = nodes[i]->if_array()) {
      for (auto& e : *a) nodes.push_back(&e);
    }
  }
  *nodes[1 + random() % (nodes.size() - 1)] = odd_value(random);
}

// Entries whose checksums hold but whose changes are damaged (a writer's fault, a hand
// edit): the replay never crashes, and an entry it refuses leaves the store of the
// entries before it.
TEST(JournalChanges, DamagedChangesAreRefusedWithTheStoreOfTheEntriesBefore) {
  const std::string state_bytes = old_fixture("state.json");
  const std::string changes = journal_of_changes(state_bytes);
  const std::vector<Store> stores = mix_stores();
  const auto ends = frame_ends(changes);
  std::mt19937 random(23);
  Home home;
  fs::write_file_atomic(home.state, state_bytes, 0600);
  const Store loaded = load_store(home.state);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int refused = 0;
  for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
    const std::size_t k = 1 + random() % (ends.size() - 1);
    const std::size_t from = ends[k - 1];
    json::value entry = json::parse(changes.substr(from + 12, ends[k] - from - 12));
    for (unsigned hits = 1 + random() % 3; hits > 0; --hits) damage_value(entry, random);
    const std::string text = changes.substr(0, from) + frame(json::to_compact(entry)) + changes.substr(ends[k]);
    fs::write_file_atomic(home.journal, text, 0600);
    Store store = loaded;
    Replay done;
    ASSERT_NO_THROW(done = replay_journal(home.state, store)) << "round " << round << ": " << json::to_compact(entry);
    if (done.kept_aside && done.damaged_at == from) {
      ++refused;
      ASSERT_EQ(done.applied, k - 1);
      ASSERT_TRUE(store == stores[k - 1]) << "round " << round << ": " << json::to_compact(entry);
    }
    if (done.kept_aside) stdfs::remove(*done.kept_aside);
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zenip::server::persist
