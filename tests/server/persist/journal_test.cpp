// The journal's entries and its file. An entry taken between two stores and applied
// to the first gives the second, also through its text; a replay reads back what the
// whole entries hold, drops an append cut short, keeps a damaged journal aside, and
// leaves alone a journal that follows another state.json.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "core/record.hpp"
#include "server/persist/journal_entry.hpp"
#include "server/persist/journal_file.hpp"
#include "server/persist/layout.hpp"
#include "support/scoped.hpp"

namespace zenip::server::persist {
namespace {

namespace fsys = std::filesystem;

model::Comment journal_thread(const std::string& id, const std::string& body) {
  model::Comment thread;
  thread.id = id;
  thread.document_id = "d1";
  thread.body = body;
  return thread;
}

model::Session journal_session(const std::string& id, const std::string& name) {
  model::Session session;
  session.id = id;
  session.name = name;
  return session;
}

model::Event journal_event(std::uint64_t seq) {
  return model::Event{seq, {}, std::string("s1"), std::nullopt, model::SessionClosed{}};
}

Store journal_base() {
  Store store;
  store.sessions = {journal_session("s1", "one"), journal_session("s2", "two")};
  store.comments = {journal_thread("c1", "first"), journal_thread("c2", "second"), journal_thread("c3", "third")};
  store.events = {journal_event(1), journal_event(2)};
  store.cursor = 2;
  store.counters.session = 2;
  store.counters.comment = 3;
  return store;
}

struct EntryCase {
  std::string name;
  std::function<void(Store&)> change;
  std::vector<std::string> threads;  // what the commits named
  bool all_threads = false;
};

TEST(JournalEntry, ApplyingTheDiffGivesTheStoreAfterTheChange) {
  const std::vector<EntryCase> cases = {
      {"nothing", [](Store&) {}, {}},
      {"a thread added", [](Store& s) {
         s.comments.push_back(journal_thread("c4", "new"));
         s.counters.comment = 4;
       }, {"c4"}},
      {"a thread edited in the middle", [](Store& s) { s.comments[1].body = "edited"; }, {"c2"}},
      {"a thread removed", [](Store& s) { s.comments.erase(s.comments.begin()); }, {"c1"}},
      {"removed, edited and added at once", [](Store& s) {
         s.comments.erase(s.comments.begin() + 1);
         s.comments[0].body = "edited";
         s.comments.push_back(journal_thread("c4", "new"));
         s.comments.push_back(journal_thread("c5", "newer"));
       }, {"c5", "c2", "c1", "c4"}},
      {"threads reordered", [](Store& s) { std::swap(s.comments[0], s.comments[2]); }, {}, true},
      {"a session edited, one added", [](Store& s) {
         s.sessions[0].brief = "brief";
         s.sessions.push_back(journal_session("s3", "three"));
       }, {}},
      {"a session removed from the front", [](Store& s) { s.sessions.erase(s.sessions.begin()); }, {}},
      {"sessions reordered", [](Store& s) { std::swap(s.sessions[0], s.sessions[1]); }, {}},
      {"events logged, cursor and counters", [](Store& s) {
         s.events.push_back(journal_event(3));
         s.events.push_back(journal_event(4));
         s.cursor = 4;
         s.counters.permission = 9;
       }, {}},
      {"the log past its limit", [](Store& s) {
         for (std::uint64_t seq = 3; seq < 3 + event_log_limit; ++seq) s.events.push_back(journal_event(seq));
         while (s.events.size() > event_log_limit) s.events.pop_front();
         s.cursor = s.events.back().seq;
       }, {}},
      {"an attachment and the hand-back time", [](Store& s) {
         model::Attachment attachment;
         attachment.id = "a1";
         s.attachments.push_back(attachment);
         s.handed_back_at = time::Timestamp{};
       }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Store before = journal_base();
    Store after = before;
    c.change(after);
    JournalEntry entry = diff_stores(before, after, 7, c.threads, c.all_threads);
    EXPECT_EQ(entry.commit, 7u);
    Store applied = before;
    apply_entry(applied, JournalEntry(entry));
    EXPECT_TRUE(applied == after);
    // The same through the text the journal holds.
    Store read_back = before;
    apply_entry(read_back, record::from_text<JournalEntry>(record::to_compact(entry)));
    EXPECT_TRUE(read_back == after);
  }
}

TEST(JournalEntry, OnlyTheNamedThreadsAreWritten) {
  const Store before = journal_base();
  Store after = before;
  after.comments[0].body = "edited";
  after.comments[2].body = "edited too";
  JournalEntry entry = diff_stores(before, after, 1, {"c3"}, false);
  ASSERT_TRUE(entry.threads.has_value());
  ASSERT_EQ(entry.threads->set.size(), 1u);
  EXPECT_EQ(entry.threads->set[0].id, "c3");
  EXPECT_FALSE(entry.sessions.has_value());
  EXPECT_FALSE(entry.comments.has_value());
}

TEST(JournalEntry, EventsNoNewerThanTheLogAreRefusedAndChangeNothing) {
  Store store = journal_base();
  JournalEntry entry;
  entry.events = {journal_event(2)};
  entry.cursor = 99;
  const Store kept = store;
  EXPECT_THROW(apply_entry(store, std::move(entry)), Error);
  EXPECT_TRUE(store == kept);
}

// A home with state.json and a journal of three entries after it, each adding a thread.
struct JournalHome {
  zenip::testing::TempDir dir;
  fsys::path state = dir.path() / "state.json";
  fsys::path journal = dir.path() / "state.journal";
  Store base = journal_base();
  std::vector<Store> after;       // the store after each entry
  std::vector<std::size_t> ends;  // the journal's size after each entry

  JournalHome() {
    const std::string& bytes = write_store(base);
    fs::write_file_atomic(state, bytes, 0600);
    std::string text = journal_start(state_hash(bytes));
    Store now = base;
    for (int i = 4; i <= 6; ++i) {
      Store next = now;
      next.comments.push_back(journal_thread("c" + std::to_string(i), "added"));
      next.counters.comment = static_cast<std::uint64_t>(i);
      text += frame(record::to_compact(diff_stores(now, next, static_cast<std::uint64_t>(i), {"c" + std::to_string(i)}, false)));
      ends.push_back(text.size());
      after.push_back(next);
      now = next;
    }
    fs::write_file_atomic(journal, text, 0600);
  }

  std::string journal_text() const { return fs::read_file(journal); }
};

TEST(JournalReplay, EveryWholeEntryIsReadBack) {
  JournalHome home;
  Store store = home.base;
  Replay replay = replay_journal(home.state, store);
  EXPECT_EQ(replay.applied, 3u);
  EXPECT_EQ(replay.commit, 6u);
  EXPECT_FALSE(replay.kept_aside);
  EXPECT_TRUE(store == home.after.back());
}

TEST(JournalReplay, AnAppendCutShortAnywhereIsDropped) {
  JournalHome home;
  const std::string whole = home.journal_text();
  for (std::size_t cut = home.ends[0]; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    fs::write_file_atomic(home.journal, whole.substr(0, cut), 0600);
    Store store = home.base;
    Replay replay = replay_journal(home.state, store);
    std::size_t whole_entries = 0;
    while (whole_entries < home.ends.size() && home.ends[whole_entries] <= cut) ++whole_entries;
    ASSERT_EQ(replay.applied, whole_entries);
    EXPECT_FALSE(replay.kept_aside);
    EXPECT_TRUE(store == home.after[whole_entries - 1]);
  }
  // Zeros where the tail was (a file grown before its data reached the disk).
  fs::write_file_atomic(home.journal, whole.substr(0, home.ends[1]) + std::string(40, '\0'), 0600);
  Store store = home.base;
  EXPECT_EQ(replay_journal(home.state, store).applied, 2u);
}

TEST(JournalReplay, ADamagedEntryStopsTheReplayAndTheJournalIsKeptAside) {
  JournalHome home;
  std::string text = home.journal_text();
  text[home.ends[0] + 20] ^= 0x01;  // inside the second entry's payload
  fs::write_file_atomic(home.journal, text, 0600);
  Store store = home.base;
  Replay replay = replay_journal(home.state, store);
  EXPECT_EQ(replay.applied, 1u);
  EXPECT_TRUE(store == home.after[0]);
  ASSERT_TRUE(replay.kept_aside);
  EXPECT_EQ(replay.kept_aside->filename(), "state.journal.bad-1");
  EXPECT_EQ(fs::read_file(*replay.kept_aside), text);
  EXPECT_FALSE(fsys::exists(home.journal));

  // A second one never replaces the first.
  fs::write_file_atomic(home.journal, text, 0600);
  store = home.base;
  EXPECT_EQ(replay_journal(home.state, store).kept_aside->filename(), "state.journal.bad-2");
}

TEST(JournalReplay, AJournalThatFollowsAnotherStateFileIsLeftOut) {
  JournalHome home;
  Store other = home.base;
  other.sessions[0].name = "saved later";
  fs::write_file_atomic(home.state, write_store(other), 0600);
  Store store = other;
  Replay replay = replay_journal(home.state, store);
  EXPECT_EQ(replay.applied, 0u);
  EXPECT_TRUE(store == other);
}

TEST(JournalReplay, AJournalWithoutAStateFileFollowsTheEmptyStore) {
  zenip::testing::TempDir dir;
  const fsys::path state = dir.path() / "state.json";
  Store next;
  next.comments.push_back(journal_thread("c1", "first"));
  next.counters.comment = 1;
  fs::write_file_atomic(dir.path() / "state.journal",
                        journal_start(std::nullopt) + frame(record::to_compact(diff_stores(Store{}, next, 1, {"c1"}, false))),
                        0600);
  Store store;
  EXPECT_EQ(replay_journal(state, store).applied, 1u);
  EXPECT_TRUE(store == next);
}

}  // namespace
}  // namespace zenip::server::persist
