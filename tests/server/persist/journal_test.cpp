// The journal's entries and its file. An entry taken between two stores and applied
// to the first gives the second, also through its text; a replay reads back what the
// whole entries hold, drops an append cut short, keeps a damaged journal aside, and
// leaves alone a journal that follows another state.json.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "core/fs.hpp"
#include "core/record.hpp"
#include "server/persist/journal_entry.hpp"
#include "server/persist/journal_file.hpp"
#include "server/persist/layout.hpp"
#include "support/scoped.hpp"
#include "support/text_mutator.hpp"

namespace zenip::server::persist {
namespace {

namespace stdfs = std::filesystem;

// Fields not set here keep their defaults, so two stores built from these helpers differ only
// where a case changes them.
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

// Only the sequence number varies, so two of these events are equal exactly when their numbers
// are.
model::Event journal_event(std::uint64_t seq) {
  return model::Event{seq, {}, std::string("s1"), std::nullopt, model::SessionClosed{}};
}

// The numbers agree with each other: the cursor is the seq of the last event, and the session and
// comment counters match s2 and c3. A case that adds c4, s3 or event 3 therefore goes on where the
// base stops.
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

// One change to a copy of the base store. The threads list goes to diff_stores as it stands and
// has to name each thread the change touches, a removed one included, because an edit to a thread
// left out of it is not recorded.
struct EntryCase {
  std::string name;
  std::function<void(Store&)> change;
  std::vector<std::string> threads;  // what the commits named
  // Takes the place of the list when the order itself changed: the reorder case names no thread
  // and relies on this flag alone.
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
         // c2 goes first, so index 0 is still c1 when it is edited, and the result is c1, c3, c4,
         // c5. The names are given in an order that matches neither store, so the result must not
         // depend on it; c3 is not named because it did not change.
         s.comments.erase(s.comments.begin() + 1);
         s.comments[0].body = "edited";
         s.comments.push_back(journal_thread("c4", "new"));
         s.comments.push_back(journal_thread("c5", "newer"));
       }, {"c5", "c2", "c1", "c4"}},
      {"threads reordered", [](Store& s) { std::swap(s.comments[0], s.comments[2]); }, {}, true},
      {"a session edited, one added", [](Store& s) {
         // Sessions have no list of names: diff_stores has to find the edited s1 and the added s3
         // by comparing the two stores.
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
         // The base already holds events 1 and 2, so this fills the log to event_log_limit + 2 and
         // the loop below drops those two from the front. An entry that only appended events would
         // leave 1 and 2 in the applied store and fail the comparison.
         for (std::uint64_t seq = 3; seq < 3 + event_log_limit; ++seq) s.events.push_back(journal_event(seq));
         while (s.events.size() > event_log_limit) s.events.pop_front();
         s.cursor = s.events.back().seq;
       }, {}},
      {"an attachment and the hand-back time", [](Store& s) {
         model::Attachment attachment;
         attachment.id = "a1";
         s.attachments.push_back(attachment);
         // A default timestamp is still a set value, so the entry has to carry that it is there
         // and not only what it holds.
         s.handed_back_at = time::Timestamp{};
       }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Store before = journal_base();
    Store after = before;
    c.change(after);
    // The commit number 7 has no tie to the stores; it only has to come back unchanged in the
    // entry.
    JournalEntry entry = diff_stores(before, after, 7, c.threads, c.all_threads);
    EXPECT_EQ(entry.commit, 7u);
    Store applied = before;
    // A copy is handed over because the entry itself is needed again below, where it is turned
    // into text.
    apply_entry(applied, JournalEntry(entry));
    EXPECT_TRUE(applied == after);
    // The same through the text the journal holds.
    Store read_back = before;
    // This is the path a replay takes, so a field that the text form lost would show here even
    // when the entry in memory applies well.
    apply_entry(read_back, record::from_text<JournalEntry>(record::to_compact(entry)));
    EXPECT_TRUE(read_back == after);
  }
}

// The caller's list decides which threads are compared. c1 and c3 both change, but only c3 is
// named, so a commit that forgets a thread it changed would lose that change on replay.
TEST(JournalEntry, OnlyTheNamedThreadsAreWritten) {
  const Store before = journal_base();
  Store after = before;
  after.comments[0].body = "edited";
  after.comments[2].body = "edited too";
  JournalEntry entry = diff_stores(before, after, 1, {"c3"}, false);
  ASSERT_TRUE(entry.threads.has_value());
  // c3 is in the store before the change, so it is recorded as an edit and not under set.
  EXPECT_TRUE(entry.threads->set.empty());
  ASSERT_EQ(entry.threads->edit.size(), 1u);
  EXPECT_EQ(entry.threads->edit[0].id, "c3");
  EXPECT_FALSE(entry.sessions.has_value());
  EXPECT_FALSE(entry.comments.has_value());
}

// The base log ends at event 2, so an entry that brings event 2 again is not newer and has to be
// refused.
TEST(JournalEntry, EventsNoNewerThanTheLogAreRefusedAndChangeNothing) {
  Store store = journal_base();
  JournalEntry entry;
  entry.events = {journal_event(2)};
  // The cursor differs from the store's 2 so that a half-applied entry would show: the events must
  // be checked before any field is written.
  entry.cursor = 99;
  const Store kept = store;
  EXPECT_THROW(apply_entry(store, std::move(entry)), Error);
  EXPECT_TRUE(store == kept);
}

// A home with state.json and a journal of three entries after it, each adding a thread.
struct JournalHome {
  // Declared before the two paths because members are initialised in this order and both paths are
  // built from it. The folder also outlives them on destruction.
  zenip::testing::TempDir dir;
  stdfs::path state = dir.path() / "state.json";
  stdfs::path journal = dir.path() / "state.journal";
  Store base = journal_base();
  // Index 0 is the store after the first entry, so a replay that applied n entries is compared
  // with after[n - 1], and with base when n is 0.
  std::vector<Store> after;       // the store after each entry
  // Each end is also where the next entry's frame begins: ends[0] is the start of the second
  // entry, ends[1] that of the third, and ends[2] is the size of the whole journal.
  std::vector<std::size_t> ends;  // the journal's size after each entry
  std::size_t header_end = 0;

  JournalHome() {
    const std::string& bytes = write_store(base);
    fs::write_file_atomic(state, bytes, 0600);
    // The header carries the hash of the very bytes saved as state.json. That hash ties the
    // journal to the file, so the two have to be made from the same text.
    std::string text = journal_start(state_hash(bytes));
    header_end = text.size();
    Store now = base;
    // The loop number serves as thread id, comment counter and commit number at once: the entries
    // are commits 4, 5 and 6 and add c4, c5 and c6.
    for (int i = 4; i <= 6; ++i) {
      Store next = now;
      next.comments.push_back(journal_thread("c" + std::to_string(i), "added"));
      next.counters.comment = static_cast<std::uint64_t>(i);
      // Each entry holds only the step from the store before it, so entries make sense only when
      // applied in order and without a gap.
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
  // The journal is found from the path of state.json. The store passed in must already hold what
  // that file holds, since the entries are applied to it in place.
  Replay replay = replay_journal(home.state, store);
  EXPECT_EQ(replay.applied, 3u);
  EXPECT_EQ(replay.commit, 6u);
  EXPECT_FALSE(replay.kept_aside);
  EXPECT_TRUE(store == home.after.back());
}

TEST(JournalReplay, AnAppendCutShortAnywhereIsDropped) {
  JournalHome home;
  const std::string whole = home.journal_text();
  // Starting at ends[0] keeps the first entry whole in each round, so whole_entries is at least 1
  // and the index whole_entries - 1 below stays valid. Cuts exactly at ends[0] and ends[1] are
  // included, where nothing is left over.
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
  // The zeros follow the second entry directly and must not be taken for a further entry with a
  // length of zero, so the count stays at 2.
  Store store = home.base;
  EXPECT_EQ(replay_journal(home.state, store).applied, 2u);
}

TEST(JournalReplay, ADamagedEntryStopsTheReplayAndTheJournalIsKeptAside) {
  JournalHome home;
  std::string text = home.journal_text();
  // The length in front of the payload is untouched, so the frame still looks complete and only
  // its checksum can tell that the contents changed.
  text[home.ends[0] + 20] ^= 0x01;  // inside the second entry's payload
  fs::write_file_atomic(home.journal, text, 0600);
  Store store = home.base;
  Replay replay = replay_journal(home.state, store);
  // The third entry is undamaged but is not applied either, because it was taken from a store that
  // already had the second.
  EXPECT_EQ(replay.applied, 1u);
  EXPECT_TRUE(store == home.after[0]);
  ASSERT_TRUE(replay.kept_aside);
  EXPECT_EQ(replay.kept_aside->filename(), "state.journal.bad-1");
  EXPECT_EQ(fs::read_file(*replay.kept_aside), text);
  // The journal is moved and not copied, which leaves its name free for a new one.
  EXPECT_FALSE(stdfs::exists(home.journal));

  // A second one never replaces the first.
  fs::write_file_atomic(home.journal, text, 0600);
  // The first replay already added c4 to this store, so it has to start from the base again.
  store = home.base;
  EXPECT_EQ(replay_journal(home.state, store).kept_aside->filename(), "state.journal.bad-2");
}

TEST(JournalReplay, AJournalThatFollowsAnotherStateFileIsLeftOut) {
  JournalHome home;
  Store other = home.base;
  other.sessions[0].name = "saved later";
  // The journal on disk still names the hash of the earlier bytes, so its entries belong to a
  // store that is no longer the saved one.
  fs::write_file_atomic(home.state, write_store(other), 0600);
  Store store = other;
  Replay replay = replay_journal(home.state, store);
  EXPECT_EQ(replay.applied, 0u);
  EXPECT_TRUE(store == other);
}

TEST(JournalReplay, AJournalWithoutAStateFileFollowsTheEmptyStore) {
  zenip::testing::TempDir dir;
  // The path is only named and no file is written there. That agrees with the header made from
  // std::nullopt below, so the replay starts from an empty store.
  const stdfs::path state = dir.path() / "state.json";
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

// The damage is done to the journal's text in memory, with the home at hand for its offsets. The
// applied count also picks the expected store: base for 0, otherwise after[applied - 1].
struct DamageCase {
  std::string name;
  std::function<void(std::string&, const JournalHome&)> damage;
  std::size_t applied;                               // the entries before the damage
  std::function<std::size_t(const JournalHome&)> at;  // where the damage starts
};

TEST(JournalReplay, EveryKindOfDamageKeepsTheJournalAsideAndNamesWhereItStarts) {
  // Overwrites bytes in place, so the journal keeps its size, and stops at the end of the text if
  // the count reaches further.
  auto zeros = [](std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count && i < text.size(); ++i) text[i] = '\0';
  };
  // A frame starts with its length, lowest byte first: offset 0 raises it by one and offset 3
  // changes its high byte. Offset 6 lies in the checksum and offset 20 in the payload. A last
  // entry whose length was raised claims more bytes than the file has, much like an append cut
  // short, yet it has to be reported as damage.
  const std::vector<DamageCase> cases = {
      {"the high byte of an entry's length flipped",
       [](std::string& t, const JournalHome& h) { t[h.ends[0] + 3] ^= 0x40; }, 1,
       [](const JournalHome& h) { return h.ends[0]; }},
      {"zeros over an entry's beginning and more",
       [&](std::string& t, const JournalHome& h) { zeros(t, h.ends[0], h.ends[1] - h.ends[0] + 20); }, 1,
       [](const JournalHome& h) { return h.ends[0]; }},
      {"zeros over the last entry to the end",
       [&](std::string& t, const JournalHome& h) { zeros(t, h.ends[1], t.size() - h.ends[1]); }, 2,
       [](const JournalHome& h) { return h.ends[1]; }},
      {"zeros inside an entry", [&](std::string& t, const JournalHome& h) { zeros(t, h.ends[0] + 20, 30); }, 1,
       [](const JournalHome& h) { return h.ends[0]; }},
      {"a byte of the last entry flipped", [](std::string& t, const JournalHome& h) { t[h.ends[1] + 20] ^= 0x01; }, 2,
       [](const JournalHome& h) { return h.ends[1]; }},
      {"the high byte of the last entry's length flipped",
       [](std::string& t, const JournalHome& h) { t[h.ends[1] + 3] ^= 0x40; }, 2,
       [](const JournalHome& h) { return h.ends[1]; }},
      {"the last entry's length one more", [](std::string& t, const JournalHome& h) { t[h.ends[1]] += 1; }, 2,
       [](const JournalHome& h) { return h.ends[1]; }},
      {"the last entry's checksum flipped", [](std::string& t, const JournalHome& h) { t[h.ends[1] + 6] ^= 0x01; }, 2,
       [](const JournalHome& h) { return h.ends[1]; }},
      {"a piece cut out of the middle", [](std::string& t, const JournalHome& h) { t.erase(h.ends[0] + 10, 30); }, 1,
       [](const JournalHome& h) { return h.ends[0]; }},
      {"a byte of the header flipped", [](std::string& t, const JournalHome&) { t[14] ^= 0x01; }, 0,
       [](const JournalHome&) { return std::size_t{0}; }},
      {"a header of a later format",
       [](std::string& t, const JournalHome& h) {
         // The hash is that of the real state.json and the entries are kept as they were, so the
         // format number is the only reason left to refuse this journal.
         t = frame(record::to_compact(JournalHeader{journal_format + 1, state_hash(fs::read_file(h.state))})) + t.substr(h.header_end);
       },
       0, [](const JournalHome&) { return std::size_t{0}; }},
      {"a header naming no state.json beside one",
       [](std::string& t, const JournalHome& h) { t = journal_start(std::nullopt) + t.substr(h.header_end); }, 0,
       [](const JournalHome&) { return std::size_t{0}; }},
      {"a header naming another state.json",
       [](std::string& t, const JournalHome& h) { t = journal_start(12345) + t.substr(h.header_end); }, 0,
       [](const JournalHome&) { return std::size_t{0}; }},
      {"an empty journal", [](std::string& t, const JournalHome&) { t.clear(); }, 0,
       [](const JournalHome&) { return std::size_t{0}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new home for each case, so the copy kept aside gets the name ending in bad-1 each time.
    JournalHome home;
    std::string text = home.journal_text();
    c.damage(text, home);
    fs::write_file_atomic(home.journal, text, 0600);
    Store store = home.base;
    Replay replay = replay_journal(home.state, store);
    EXPECT_EQ(replay.applied, c.applied);
    EXPECT_TRUE(store == (c.applied == 0 ? home.base : home.after[c.applied - 1]));
    ASSERT_TRUE(replay.kept_aside);
    EXPECT_EQ(replay.kept_aside->filename(), "state.journal.bad-1");
    EXPECT_EQ(fs::read_file(*replay.kept_aside), text);
    // The place reported is the start of the frame that failed, not the changed byte: a flip at
    // ends[1] + 20 gives ends[1], and damage in the header gives 0.
    EXPECT_EQ(replay.damaged_at, c.at(home));
    EXPECT_FALSE(replay.damage.empty());
    // Once the journal is kept aside there is no place in it to go on writing from.
    EXPECT_FALSE(replay.append_at);
    EXPECT_FALSE(stdfs::exists(home.journal));
  }
}

TEST(JournalReplay, AJournalWithoutItsStateFileIsKeptAside) {
  JournalHome home;
  // The header still names the hash of the removed file. That sets this journal apart from one
  // begun without a state.json, which is replayed onto the empty store.
  stdfs::remove(home.state);
  Store store;
  Replay replay = replay_journal(home.state, store);
  EXPECT_EQ(replay.applied, 0u);
  ASSERT_TRUE(replay.kept_aside);
  EXPECT_EQ(replay.damage, "it follows a state.json that is not there");
}

TEST(JournalReplay, ATailCutAnywhereInTheLastEntryLeavesTheJournalToGoOnFromTheEntryBefore) {
  JournalHome home;
  const std::string whole = home.journal_text();
  // One byte past ends[1] is the first cut that leaves a piece of the third entry, and the last
  // round lacks only the final byte.
  for (std::size_t cut = home.ends[1] + 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    fs::write_file_atomic(home.journal, whole.substr(0, cut), 0600);
    Store store = home.base;
    Replay replay = replay_journal(home.state, store);
    ASSERT_FALSE(replay.kept_aside) << replay.damage;
    EXPECT_EQ(replay.applied, 2u);
    // The place to go on from is the end of the second entry, not the end of the file, so the next
    // entry does not land behind the torn bytes.
    EXPECT_EQ(replay.append_at, home.ends[1]);
  }
}

TEST(JournalReplay, ACheckpointsMarkLeadsTheJournalOnToTheStateFileWrittenAfterIt) {
  // A kill after the checkpoint's state.json took its place, before its new journal:
  // the old journal's mark names the new file, and only what came after the mark's
  // commit is applied to it.
  JournalHome home;
  const std::string whole = home.journal_text();
  // This is the store after commit 5, with c4 and c5 in it but not c6.
  const std::string& saved = write_store(home.after[1]);
  // The mark stands between the second and third entries, where the checkpoint happened, and
  // carries the new file's hash with commit 5. Without it the header would name only the old file,
  // and the replay would take the journal for one that follows another state.json.
  std::string text = whole.substr(0, home.ends[1]) + mark_frame(state_hash(saved), 5) + whole.substr(home.ends[1]);
  fs::write_file_atomic(home.journal, text, 0600);
  fs::write_file_atomic(home.state, saved, 0600);
  Store store = home.after[1];
  Replay replay = replay_journal(home.state, store);
  EXPECT_FALSE(replay.kept_aside) << replay.damage;
  // Commits 4 and 5 are already in the saved file, so only commit 6 is applied.
  EXPECT_EQ(replay.applied, 1u);
  EXPECT_EQ(replay.commit, 6u);
  EXPECT_TRUE(store == home.after[2]);
  // Read onto the file before the checkpoint, the mark changes nothing.
  fs::write_file_atomic(home.state, write_store(home.base), 0600);
  // The header matches again because writing the same base store gives the same bytes and so the
  // same hash.
  store = home.base;
  replay = replay_journal(home.state, store);
  EXPECT_EQ(replay.applied, 3u);
  EXPECT_TRUE(store == home.after[2]);
}

// Seeded random damage, for a bounded time: the replay never crashes, applies the
// entries before the first one it cannot trust and nothing else, and a journal it does
// not keep aside was at most cut short.
TEST(JournalReplay, RandomDamageAppliesAWholePrefixOnly) {
  JournalHome home;
  const std::string whole = home.journal_text();
  // The fixed seed gives the same sequence of damage on each run; how far it gets in the time
  // allowed depends on the machine.
  std::mt19937 random(20261229);
  // The zero runs are built with a count because a literal would end at its first zero byte. The
  // other pieces imitate JSON punctuation, a key of the entries and a byte that is not valid
  // UTF-8.
  const std::vector<std::string> pieces = {std::string(4, '\0'), std::string(12, '\0'), "{", "}", "\"commit\":", "\xff"};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    ++rounds;
    std::string text = zenip::testing::mutate_text(whole, random, pieces, 3);
    // About one round in four is also cut short, anywhere from an empty file to the full text,
    // which the + 1 allows.
    if (random() % 4 == 0) text.resize(random() % (text.size() + 1));
    SCOPED_TRACE("round " + std::to_string(rounds));
    // Clears the journal and any copies kept aside in earlier rounds, so they do not pile up. The
    // prefix does not match state.json, which stays for the whole test.
    for (const auto& entry : stdfs::directory_iterator(home.dir.path())) {
      if (entry.path().filename().string().starts_with("state.journal")) stdfs::remove(entry.path());
    }
    fs::write_file_atomic(home.journal, text, 0600);
    Store store = home.base;
    Replay replay;
    ASSERT_NO_THROW(replay = replay_journal(home.state, store));
    // Has to stop the test here, since the next line uses the count as an index into the three
    // stores.
    ASSERT_LE(replay.applied, 3u);
    ASSERT_TRUE(store == (replay.applied == 0 ? home.base : home.after[replay.applied - 1]));
    if (!replay.kept_aside) {
      ASSERT_TRUE(replay.append_at);
      // Everything before the place to go on from must be as it was first written, or new entries
      // would be added behind damaged ones.
      EXPECT_TRUE(whole.starts_with(text.substr(0, *replay.append_at)));
    }
  }
  // Guards against a run so slow that the time limit ended it before much damage was tried.
  EXPECT_GT(rounds, 100);
}

}  // namespace
}  // namespace zenip::server::persist
