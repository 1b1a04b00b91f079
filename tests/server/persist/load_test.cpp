// Loading state.json at start: a fixture per kind of file, with the backups each
// one leaves beside the store and what the loaded store holds.
#include "server/persist/load.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/json.hpp"
#include "server/persist/file.hpp"
#include "server/persist/ids.hpp"
#include "server/persist/layout.hpp"
#include "server/persist/store_files.hpp"
#include "support/scoped.hpp"

namespace zenip::server::persist {
namespace {

namespace stdfs = std::filesystem;

using testing::file_mode;
using testing::fixture;

// A home folder with the fixture as its state.json (none: no file).
struct Loaded {
  zenip::testing::TempDir home;
  // The fixture's bytes as they were put in place, for comparing with the backups and the file
  // after the load; empty when the case has no file.
  std::optional<std::string> bytes_before;
  std::optional<Store> store;
  std::optional<Error> error;

  // Runs the load at once and keeps its outcome: afterwards either store or error is set, not
  // both. Check which one before reading the store, since it is empty after a failure.
  explicit Loaded(const std::optional<std::string>& name) {
    if (name) {
      bytes_before = zenip::testing::read_text(fixture(*name));
      zenip::testing::write_text(state(), *bytes_before);
    }
    try {
      store = load_store(state());
    } catch (const Error& e) {
      error = e;
    }
  }
  stdfs::path state() const { return home.path() / "state.json"; }
  std::vector<std::string> siblings() const {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(home.path())) {
      if (entry.path().filename() != "state.json") names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted. The expected lists have to
    // be sorted too.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string text() const { return zenip::testing::read_text(state()); }
};

// The label becomes part of the test's name, so it may hold only letters, digits and underscores.
struct LoadCase {
  const char* label;
  std::optional<std::string> fixture;
  std::vector<std::string> backups;
  bool rewritten;  // the store file was written back at load
};

class LoadFixture : public ::testing::TestWithParam<LoadCase> {};

// Runs once per case. A rewrite and a backup are separate questions: a file with newer values gets
// a backup but stays as it is on disk.
TEST_P(LoadFixture, LeavesItsBackupsAndWritesBackOnlyWhenTheLayoutChanged) {
  const LoadCase& c = GetParam();
  Loaded loaded(c.fixture);
  ASSERT_FALSE(loaded.error) << loaded.error->message();
  EXPECT_EQ(loaded.siblings(), c.backups);
  // A backup must equal the bytes from before the load, so it has to be taken from the text as
  // read and not from the upgraded store.
  for (const std::string& backup : c.backups) {
    EXPECT_EQ(zenip::testing::read_text(loaded.home.path() / backup), *loaded.bytes_before)
        << backup << " holds the file as it was read";
  }
  if (!c.fixture) {
    EXPECT_FALSE(stdfs::exists(loaded.state())) << "nothing is written before the first change";
    EXPECT_EQ(*loaded.store, Store{});
    return;
  }
  EXPECT_EQ(loaded.text() != *loaded.bytes_before, c.rewritten);
  if (c.rewritten) {
    // The file written back and the store in memory must agree, or the next start would load
    // something else.
    EXPECT_EQ(read_store(json::parse(loaded.text())), *loaded.store);
  }
  // Whatever the file held, the loaded store carries all three marks, so the rest of the program
  // deals with one layout only.
  EXPECT_TRUE(loaded.store->conversations && loaded.store->compact_log && loaded.store->read_tracking);
}

// An object without any keys counts as the old layout and so gets the pre-m16 copy. A file that
// lacks only the compaction mark gets the pre-compact copy instead, and no case leaves both.
INSTANTIATE_TEST_SUITE_P(
    Store, LoadFixture,
    ::testing::Values(LoadCase{"no_file", std::nullopt, {}, false},
                      LoadCase{"empty_object", "empty.json", {"state.json.pre-m16"}, true},
                      LoadCase{"current_layout", "current.json", {}, false},
                      LoadCase{"no_compaction_mark", "no_compaction_mark.json", {"state.json.pre-compact"}, true},
                      LoadCase{"old_layout", "old_layout.json", {"state.json.pre-m16"}, true},
                      LoadCase{"newer_values", "newer_values.json", {"state.json.newer"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(LoadStore, EmptyObjectBecomesACurrentEmptyStore) {
  Loaded loaded(std::string("empty.json"));
  Store expected;
  // Reading the same text with read_store alone leaves the marks off and the old links unset, so
  // this equality also shows that the load filled them in.
  EXPECT_EQ(*loaded.store, expected);
  EXPECT_EQ(loaded.store->old_links, (OldLinks{0, 0}));
}

TEST(LoadStore, UpgradesInMemoryWithoutWritingACurrentFile) {
  Loaded loaded(std::string("current.json"));
  // The pair is the same as the comment and reply counters that this fixture loads with, 40 and
  // 12.
  EXPECT_EQ(loaded.store->old_links, (OldLinks{40, 12}));
  EXPECT_TRUE(loaded.store->read_tracking);
  EXPECT_EQ(loaded.store->cursor, 3u);
  EXPECT_EQ(loaded.store->counters.document, 7u);
}

TEST(LoadStore, CompactionDropsTransientEventsAndKeepsTheCursor) {
  Loaded loaded(std::string("no_compaction_mark.json"));
  EXPECT_TRUE(loaded.store->events.empty());
  // The cursor stays at 2 although no event is left, so it must not be worked out again from the
  // remaining log.
  EXPECT_EQ(loaded.store->cursor, 2u);
}

TEST(LoadStore, PreCompactBackupIsWrittenOnce) {
  zenip::testing::TempDir home;
  stdfs::path state = home.path() / "state.json";
  std::string first = zenip::testing::read_text(fixture("no_compaction_mark.json"));
  zenip::testing::write_text(state, first);
  load_store(state);
  // Restored by hand, the file lacks the mark again; the first backup stays.
  std::string second = first;
  // Eleven is the length of the searched text including its quotes. The changed cursor makes the
  // second file differ from the first, so a backup written again would be noticed. The fixture has
  // to contain this exact spelling, or replace throws.
  second.replace(second.find("\"cursor\": 2"), 11, "\"cursor\": 9");
  zenip::testing::write_text(state, second);
  load_store(state);
  EXPECT_EQ(zenip::testing::read_text(home.path() / "state.json.pre-compact"), first);
}

TEST(LoadStore, NewerValuesAreLeftOutAndTheFirstCopyIsKept) {
  Loaded loaded(std::string("newer_values.json"));
  ASSERT_EQ(loaded.store->sessions.size(), 1u);
  ASSERT_EQ(loaded.store->sessions[0].collaborators.size(), 3u);
  // Only the value that could not be read is left unset; the collaborator holding it is kept, so
  // the list still has three.
  EXPECT_FALSE(loaded.store->sessions[0].collaborators[2].state);
  EXPECT_TRUE(loaded.store->events.empty());
  EXPECT_EQ(loaded.store->counters.session, 1u);

  // A second start after a change: the copy of the file the newer version wrote stays.
  zenip::testing::write_text(loaded.state(), *loaded.bytes_before + " ");
  load_store(loaded.state());
  EXPECT_EQ(zenip::testing::read_text(loaded.home.path() / "state.json.newer"), *loaded.bytes_before);
}

TEST(LoadStore, EveryNewerStoreKeepsItsOwnCopy) {
  Loaded loaded(std::string("newer_values.json"));
  ASSERT_TRUE(loaded.store);
  // The newer version ran again and wrote other unknown values: a second copy beside the first.
  std::string second = *loaded.bytes_before;
  // Both words are ten characters with their quotes, and only this unknown value changes.
  second.replace(second.find("\"sleeping\""), 10, "\"dreaming\"");
  zenip::testing::write_text(loaded.state(), second);
  load_store(loaded.state());
  // Copies are told apart by their bytes, so even a final line break leads to a third one.
  zenip::testing::write_text(loaded.state(), second + "\n");
  load_store(loaded.state());
  EXPECT_EQ(zenip::testing::read_text(loaded.home.path() / "state.json.newer"), *loaded.bytes_before);
  EXPECT_EQ(zenip::testing::read_text(loaded.home.path() / "state.json.newer-2"), second);
  EXPECT_EQ(zenip::testing::read_text(loaded.home.path() / "state.json.newer-3"), second + "\n");
  EXPECT_TRUE(testing::temporary_names(loaded.home.path()).empty());
}

TEST(LoadStore, UnreadableCountersNeverHandOutAnIdAgain) {
  // The counters this version cannot read are left out; the ids in the store still count.
  std::string text = zenip::testing::read_text(fixture("layout.json"));
  // Cuts from the key to the first closing brace after it. This works because the counters object
  // holds only numbers and has no braces inside.
  const auto from = text.find("\"counters\": {");
  const auto to = text.find('}', from);
  // One counter has the wrong type, one is negative and the others are missing, so none of them
  // can be used.
  text.replace(from, to + 1 - from, R"("counters": {"comment": "many", "session": -1})");
  zenip::testing::TempDir home;
  zenip::testing::write_text(home.path() / "state.json", text);
  Store store = load_store(home.path() / "state.json");
  ASSERT_EQ(store.comments.size(), 1u);
  ASSERT_EQ(store.comments[0].id, "c1");
  // With the counters unreadable, the highest id in the store has to count: c1 exists, so the next
  // one is c2. Starting from zero would give out c1 a second time. The same holds for s1 and d1.
  EXPECT_EQ(mint_id(store.counters, IdKind::comment), "c2");
  EXPECT_EQ(mint_id(store.counters, IdKind::session), "s2");
  EXPECT_EQ(mint_id(store.counters, IdKind::document), "d2");
}

TEST(LoadStore, CountersAheadOfTheIdsStayAhead) {
  Loaded loaded(std::string("current.json"));
  ASSERT_TRUE(loaded.store);
  // The ids in a store may raise a counter but must not lower it, since a higher count can stand
  // for ids given out and since removed.
  EXPECT_EQ(loaded.store->counters.comment, 40u);
  EXPECT_EQ(loaded.store->counters.reply, 12u);
}

TEST(LoadStore, BrokenJsonStopsTheStartNamingTheFileAndThePlace) {
  Loaded loaded(std::string("broken.json"));
  ASSERT_TRUE(loaded.error);
  ASSERT_EQ(loaded.error->chain().size(), 2u);
  // The chain runs from the outermost step inwards: first what was being done and to which file,
  // then the parser's own message with the place.
  EXPECT_EQ(loaded.error->chain()[0], "parsing " + loaded.state().string());
  EXPECT_NE(loaded.error->chain()[1].find(" at line 3 column "), std::string::npos) << loaded.error->chain()[1];
  // A file that cannot be parsed is left without a backup, as nothing is going to change it.
  EXPECT_EQ(loaded.siblings(), std::vector<std::string>{});
}

TEST(LoadStore, RefusesWhatCannotBeReadAsAStore) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // An empty file, valid JSON that is not a store, and text after the object must all fail under
  // the same step, so the message names the file each time.
  for (const Case& c : {Case{"", "parsing"}, Case{"\"text\"", "parsing"}, Case{"{} x", "parsing"}}) {
    zenip::testing::TempDir home;
    stdfs::path state = home.path() / "state.json";
    zenip::testing::write_text(state, c.text);
    try {
      load_store(state);
      ADD_FAILURE() << "loaded " << c.text;
    } catch (const Error& error) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(error.chain()[0].rfind(std::string(c.reason) + " " + state.string(), 0), 0u) << error.message();
    }
  }
}

TEST(LoadStore, AFolderInPlaceOfTheFileCannotBeRead) {
  zenip::testing::TempDir home;
  // Something does exist under the name, so the load must not treat it like a missing file and
  // begin with an empty store.
  stdfs::create_directories(home.path() / "state.json");
  try {
    load_store(home.path() / "state.json");
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.chain()[0], "reading " + (home.path() / "state.json").string());
  }
}

TEST(LoadStore, AFailedConversionLeavesTheFileAndItsBackup) {
  zenip::testing::TempDir home;
  stdfs::path state = home.path() / "state.json";
  // The file has no marks, so it goes through the conversion of the old layout, which fails on a
  // reply that is a plain string.
  std::string text = R"({"comments": [{"id": "c1", "replies": ["text"], "anchor": {"type": "document"}}]})";
  zenip::testing::write_text(state, text);
  try {
    load_store(state);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.chain(),
              (std::vector<std::string>{"converting the threads of " + state.string(), "a reply is an object"}));
  }
  EXPECT_EQ(zenip::testing::read_text(state), text);
  // The copy is there although the conversion failed, so it has to be written before the
  // conversion begins.
  EXPECT_EQ(zenip::testing::read_text(home.path() / "state.json.pre-m16"), text);
}

TEST(LoadStore, AFailedWriteBackStopsTheStart) {
  zenip::testing::TempDir home;
  stdfs::path state = home.path() / "state.json";
  // An empty object has to be written back in the current layout, so this load cannot finish
  // without a write.
  zenip::testing::write_text(state, "{}");
  // Every name the writer would try is taken: the temporary cannot be created.
  const std::uint64_t next = fs::temporaries_taken();
  // (The backups written first take a few numbers of their own.)
  for (int i = 0; i < fs::temporary_attempts + 10; ++i) stdfs::create_directories(fs::temporary_sibling(state, next + i));
  try {
    load_store(state);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_TRUE(error.chain()[0].starts_with("writing " + (home.path() / ".state.json.").string())) << error.chain()[0];
  }
  // The failed write must leave the file as it was, so a later start can try the upgrade again.
  EXPECT_EQ(zenip::testing::read_text(state), "{}");
}

// A file in the current layout is read straight from its text; every other file goes
// through the tree. Either way the loaded store is the tree's reading of the bytes.
TEST(LoadStore, TheTextReadingGivesTheTreesStoreOrLeavesTheFileToIt) {
  // The direct reading takes only files that carry both marks as true; the cases below that lack
  // one, or give it another value, are left to the tree.
  const std::string marks = R"("conversations": true, "compact_log": true)";
  struct Case {
    const char* label;
    std::string text;
    // False means that read_current_layout returns nothing and leaves the file to the tree, not
    // that the file is refused.
    bool from_text;
  };
  const std::string current = zenip::testing::read_text(fixture("current.json"));
  // The threads case also has an unknown member, later, inside a reply, and an event with its
  // members in another order. Neither may send the file to the tree, but a repeated key does.
  const std::vector<Case> cases = {
      {"the current fixture", current, true},
      {"a store this version wrote", write_store(Store{}), true},
      {"threads and their events",
       R"({"comments": [{"id": "c1", "document_id": "d1", "context": [{"page": "guide"}], "author": "user",
           "body": "Why \"this\"?", "status": "open", "created_at": "2025-03-01T09:00:00Z",
           "updated_at": "2025-03-01T09:00:00Z", "replies": [{"id": "r1", "author": "agent", "body": "Because.",
           "created_at": "2025-03-01T09:01:00Z", "later": 1}]}],
          "events": [{"seq": 1, "ts": "2025-03-01T09:00:00Z", "kind": "agent_done_here", "name": "a", "thread": "c1"},
                     {"kind": "page_edited", "page": "p", "path": "/p.md", "seq": 2, "ts": "2025-03-01T09:00:01Z"}],
          "cursor": 2, )" + marks + "}",
       true},
      {"a key given twice: the last value wins", R"({"cursor": 1, "cursor": 2, )" + marks + "}", false},
      {"an event member given twice",
       R"({"events": [{"seq": 1, "ts": "2025-03-01T09:00:00Z", "kind": "agent_done_here", "name": "a",
          "name": "b", "thread": "c1"}], )" + marks + "}",
       false},
      {"the old conversation layout", R"({"conversations": false, "compact_log": true})", false},
      {"a mark that is no boolean", R"({"conversations": 1, "compact_log": true})", false},
      {"no compaction mark", R"({"conversations": true})", false},
      {"values of a newer version", zenip::testing::read_text(fixture("newer_values.json")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::optional<Store> direct = read_current_layout(c.text);
    EXPECT_EQ(direct.has_value(), c.from_text);
    if (direct) {
      // The tree's reading is the measure: the faster path may decline a file, but when it gives a
      // store it must be the same one.
      EXPECT_EQ(*direct, read_store(json::parse(c.text)));
    }
  }
}

TEST(LoadStore, ARepeatedKeyLoadsAsTheTreeReadsIt) {
  zenip::testing::TempDir home;
  stdfs::path state = home.path() / "state.json";
  // Both marks are present, so the repeated cursor is the only thing that keeps this file from the
  // direct reading. The load has to fall back by itself and take the last value, 2.
  zenip::testing::write_text(state, R"({"cursor": 1, "cursor": 2, "conversations": true, "compact_log": true})");
  EXPECT_EQ(load_store(state).cursor, 2u);
}

}  // namespace
}  // namespace zenip::server::persist
