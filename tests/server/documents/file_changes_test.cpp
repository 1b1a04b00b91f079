// What the state does with document files that changed on disk, on real files in a
// temporary folder and a real server state: the table of the server's own writes, the
// merging of the human's edits back after an editor saved an older text, which open
// documents show a changed file, and filing pages by a property.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "model/events/event.hpp"
#include "server/documents/documents.hpp"
#include "server/documents/file_changes.hpp"
#include "server/documents/filing.hpp"
#include "server/documents/file_watch.hpp"
#include "server/documents/hand_edits.hpp"
#include "server/documents/own_writes.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "support/scoped.hpp"

namespace zenip::server {

// Shown when a record list differs.
void PrintTo(const ChangedFileRecord& record, std::ostream* out) {
  *out << record.document_id << " session " << record.session_id.value_or("-") << " page "
       << record.page.value_or("-") << " diagram " << record.diagram.value_or("-");
}

namespace {

namespace stdfs = std::filesystem;
using testing::read_text;
using testing::TempDir;
using testing::write_text;
using Texts = std::vector<std::string>;

// Each test gets a fresh fixture, so no document, event or table entry carries over between tests.
// Those that go through state_ call the real server functions and then look at the files, the
// event log or the table of own writes.
class FileChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state file gets a folder of its own beside book(), so saving the state never writes into
    // the book that a test opens.
    stdfs::create_directories(dir_ / "home");
    state_ = new_server_state(dir_ / "home" / "state.json");
  }
  stdfs::path book() const { return dir_ / "book"; }
  // Returns the new document's id, which differs for each opening of the same folder. The book's
  // pages are read from disk, so tests write them before calling this.
  std::string open_book(std::optional<std::string> session = std::nullopt) {
    return commit_document_open(*state_, book(), session, "Book", "book", std::nullopt);
  }
  // What the server wrote into a file, recorded as its own write.
  void server_writes(const stdfs::path& file, const std::string& text) {
    // Held over reading, writing and recording, so whoever takes this lock never finds the new
    // text on disk without its entry in the table.
    std::lock_guard writing(state_->features().own_writes.lock);
    // A file that does not exist yet counts as empty text before the write.
    const std::string before = stdfs::exists(file) ? read_text(file) : std::string();
    write_text(file, text);
    record_own_write(state_->features().own_writes, file, before, text);
  }
  // Hands out a copy, made while the lock is still held, so the result stays valid afterwards. A
  // missing entry gives a default one with empty texts; has_entry is there to tell the two apart.
  OwnFileChange entry(const stdfs::path& file) {
    std::lock_guard reading(state_->features().own_writes.lock);
    auto found = state_->features().own_writes.entries.find(own_file_key(file));
    return found == state_->features().own_writes.entries.end() ? OwnFileChange{} : found->second;
  }
  bool has_entry(const stdfs::path& file) {
    std::lock_guard reading(state_->features().own_writes.lock);
    return state_->features().own_writes.entries.contains(own_file_key(file));
  }
  // Collects the payloads of one event type in log order, as copies that outlive the store's lock.
  // It goes through the whole log each time, so a test that calls it repeatedly has to subtract
  // what it saw before.
  template <class Payload>
  std::vector<Payload> logged() {
    std::vector<Payload> found;
    auto store = state_->lock_store();
    for (const auto& event : store->events) {
      if (const auto* payload = std::get_if<Payload>(&event.payload)) found.push_back(*payload);
    }
    return found;
  }

  // Declared before state_, so it is destroyed after it: the fixture lets go of the state while
  // the folder object still exists.
  TempDir dir_;
  std::shared_ptr<ServerState> state_;
};

// Works on a table of its own, so no lock is needed, and passes the time in, so that half an hour
// can go by without waiting.
TEST_F(FileChanges, TheTableKeepsTheChainOfTheServersWrites) {
  OwnWrites table;
  const auto file = dir_ / "page.md";
  const auto t0 = OwnWriteClock::now();
  // The first write to a file starts the chain with two texts, the one found before it and the one
  // written.
  record_own_write(table, file, "before\n", "one\n", t0);
  EXPECT_EQ(table.entries.at(own_file_key(file)).texts, (Texts{"before\n", "one\n"}));
  // Writing the text that is already last adds nothing: the chain stays at two.
  record_own_write(table, file, "one\n", "one\n", t0);
  EXPECT_EQ(table.entries.at(own_file_key(file)).texts, (Texts{"before\n", "one\n"}));
  EXPECT_EQ(table.entries.at(own_file_key(file)).last, "one\n");

  // 31 minutes later the stretch starts anew from the file's text.
  record_own_write(table, file, "edited\n", "two\n", t0 + std::chrono::minutes(31));
  // The texts of the earlier stretch are gone. An editor's save is from now on compared with
  // "edited" and "two" only.
  EXPECT_EQ(table.entries.at(own_file_key(file)).texts, (Texts{"edited\n", "two\n"}));

  // One minute after the write of "two", so the stretch goes on, although the text before each
  // write, "x", is not the one written last. The 61 writes w0 to w60 differ from each other, which
  // pushes the chain past its limit.
  for (int n = 0; n < 61; ++n) record_own_write(table, file, "x", "w" + std::to_string(n), t0 + std::chrono::minutes(32));
  // A reference into the table's entry, valid only until that entry is moved or erased below.
  const auto& chain = table.entries.at(own_file_key(file)).texts;
  EXPECT_EQ(chain.size(), own_write_chain_limit);
  // The oldest and the newest text both survive the limit, so what is dropped lies between them.
  // Losing the front would lose the text an editor most likely opened before the server began
  // writing.
  EXPECT_EQ(chain.front(), "edited\n");
  EXPECT_EQ(chain.back(), "w60");

  const auto moved = dir_ / "moved.md";
  // The target gets an entry of its own first, to show that a move replaces it: afterwards the
  // front is "edited", not a text of this entry.
  record_own_write(table, moved, "", "other", t0);
  record_own_file_change(table, file, moved);
  EXPECT_FALSE(table.entries.contains(own_file_key(file)));
  EXPECT_EQ(table.entries.at(own_file_key(moved)).texts.front(), "edited\n");  // moving carries the entry
  // No new path means the file is gone, and its entry goes with it.
  record_own_file_change(table, moved, std::nullopt);
  EXPECT_TRUE(table.entries.empty());
  record_own_file_change(table, file, moved);  // no entry to carry: nothing changes
  EXPECT_TRUE(table.entries.empty());

  // A folder moved: the entries of the files in it go along, others stay.
  stdfs::create_directories(dir_ / "q4" / "plan");
  // The name begins with "q4" as well. Comparing keys by their leading characters alone, without
  // the separator, would wrongly take this folder's entries along.
  stdfs::create_directories(dir_ / "q4x");
  const auto inner = dir_ / "q4" / "plan" / "a.md";
  const auto beside = dir_ / "q4x" / "b.md";
  write_text(inner, "a");
  write_text(beside, "b");
  record_own_write(table, inner, "", "a", t0);
  record_own_write(table, beside, "", "b", t0);
  // Taken before the rename, while the old folder is still on disk; the key of the new folder is
  // taken after it, for the same reason.
  const auto old_key = own_file_key(dir_ / "q4");
  stdfs::rename(dir_ / "q4", dir_ / "spec");
  record_own_folder_move(table, old_key, own_file_key(dir_ / "spec"));
  EXPECT_TRUE(table.entries.contains(own_file_key(dir_ / "spec" / "plan" / "a.md")));
  EXPECT_TRUE(table.entries.contains(own_file_key(beside)));
  // Two entries in all also proves that the one for a.md was moved and not copied, since its old
  // key would make a third.
  EXPECT_EQ(table.entries.size(), 2u);
}

// The server wrote a page once; then a file with `on_disk` appears (an editor saved).
struct HandEditCase {
  const char* name;
  std::string before;   // the page before the server's write
  std::string written;  // what the server wrote
  std::string on_disk;  // what the editor saved over it
  std::string expected_file;
  // Whether an EditConflict event is logged. If not, the test skips the checks of restored and
  // conflicts, so their values in such a case mean nothing.
  bool announced;
  bool restored;
  // The number of conflicts listed in the event. Above zero, the event must also have agent_kept
  // set.
  std::size_t conflicts;
  Texts chain;  // the entry's texts afterwards
};

// Each case plays the same sequence: a page, the server's write over it, an editor's save over
// that, then restore_human_edits, which decides from the chain of own writes whether the save was
// based on an older text.
TEST_F(FileChanges, AnEditorsOlderTextIsMergedWithTheServersWrite) {
  const std::string before = "# Plan\n\nOne.\n\nTwo.\n";
  const std::string written = "# Plan\n\nOne, by the server.\n\nTwo.\n";
  const std::string both = "# Plan\n\nOne, by the server.\n\nTwo, by the server.\n";
  // "One" was changed on both sides, which is the single conflict. "Two" was changed by the server
  // alone and the human's save still had the old line, so the server's line comes back without a
  // conflict.
  const std::string merged_both = "# Plan\n\nOne, by the human.\n\nTwo, by the server.\n";  // the human's line kept
  // A save built on the old text is merged, and the merged text joins the chain as a further write
  // of the server. A save built on the server's latest text has lost nothing, so the file stays
  // and the chain restarts from it. An empty file leaves file and chain alone, so the older texts
  // are still there for the full save that may follow.
  const std::vector<HandEditCase> cases = {
      {"paragraph added to the old text", before, written, before + "\nThree.\n",
       written + "\nThree.\n", true, true, 0, {before, written, written + "\nThree.\n"}},
      {"the server's text edited", before, written, written + "\nMore.\n", written + "\nMore.\n", false, false, 0,
       {written + "\nMore.\n"}},
      {"the same line changed by both", before, both, "# Plan\n\nOne, by the human.\n\nTwo.\n", merged_both, true,
       true, 1, {before, both, merged_both}},
      {"emptied by a half-done save", before, written, "", "", false, false, 0, {before, written}},
      {"the server's own write seen again", before, written, written, written, false, false, 0, {before, written}},
  };
  write_text(book() / "index.md", "# Home\n");
  const std::string id = open_book("work");
  // Counts the events of the cases so far, because logged returns those of all cases together.
  std::size_t seen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = book() / "plan.md";
    {
      // All cases use the same plan.md, so without clearing, each chain would continue the one
      // before. The inner block releases the lock before server_writes takes it again.
      std::lock_guard clearing(state_->features().own_writes.lock);
      state_->features().own_writes.entries.clear();
    }
    write_text(page, c.before);
    server_writes(page, c.written);
    // Written past the table of own writes, which is what makes it look like an editor's save.
    write_text(page, c.on_disk);
    restore_human_edits(*state_, page);
    EXPECT_EQ(read_text(page), c.expected_file);
    EXPECT_EQ(entry(page).texts, c.chain);
    auto conflicts = logged<model::EditConflict>();
    // Must stop the test on a mismatch, since back() below needs at least one event.
    ASSERT_EQ(conflicts.size(), seen + (c.announced ? 1 : 0));
    if (!c.announced) continue;
    const auto& event = conflicts.back();
    ++seen;
    EXPECT_EQ(event.page, "plan");
    // The event names the file by the same key as the table does.
    EXPECT_EQ(event.path, own_file_key(page));
    EXPECT_EQ(event.restored, c.restored);
    EXPECT_EQ(event.conflicts.size(), c.conflicts);
    EXPECT_EQ(event.agent_kept, c.conflicts > 0);
  }
}

TEST_F(FileChanges, AChangeLongAfterTheServersWriteDropsItsEntry) {
  const auto page = book() / "plan.md";
  write_text(page, "old\n");
  server_writes(page, "new\n");
  {
    std::lock_guard aging(state_->features().own_writes.lock);
    // Ages the entry instead of waiting. The table holds only this one, so begin() is the entry of
    // plan.md.
    state_->features().own_writes.entries.begin()->second.at -= std::chrono::minutes(31);
  }
  write_text(page, "old\nand more\n");
  restore_human_edits(*state_, page);
  // The server's "new" is not brought back: after that long, the older text counts as what the
  // human wants.
  EXPECT_EQ(read_text(page), "old\nand more\n");
  EXPECT_FALSE(has_entry(page));
}

TEST_F(FileChanges, AChangedFileIsFoundInTheDocumentsThatShowIt) {
  write_text(book() / "index.md", "# Home\n");
  // This page takes its text from a file outside the book, so a change to notes.md has to be
  // reported as a change of the page "plan".
  write_text(book() / "plan.md", "---\nfile: ../outside/notes.md\n---\n");
  write_text(dir_ / "outside" / "notes.md", "# Notes\n");
  write_text(book() / "flow.mmd", "graph TD\n  A --> B\n");
  write_text(dir_ / "single.mmd", "graph TD\n  A --> B\n");
  const std::string first = open_book("one");
  // The same folder opened a second time is a document of its own, so every change inside the book
  // must give two records, in the order of opening.
  const std::string second = open_book("two");
  const std::string single = commit_document_open(*state_, dir_ / "single.mmd", std::nullopt, "Single", "mermaid",
                                                  std::nullopt);
  struct Case {
    stdfs::path changed;
    std::vector<ChangedFileRecord> expected;
  };
  auto page = [](std::string id, std::string session, std::string key) {
    return ChangedFileRecord{std::move(id), std::move(session), std::move(key), std::nullopt};
  };
  auto diagram = [](std::string id, std::string session, std::string name) {
    return ChangedFileRecord{std::move(id), std::move(session), std::nullopt, std::move(name)};
  };
  // A change inside a book names a page or a diagram, while for single.mmd both stay empty, since
  // the file is the whole document. FLOW.MMD shows that the ending counts in any case and that the
  // name is reported as it came in. The file other.mmd lies beside an open document but is not
  // open itself.
  const std::vector<Case> cases = {
      {book() / "index.md", {page(first, "one", "index"), page(second, "two", "index")}},
      {dir_ / "outside" / "notes.md", {page(first, "one", "plan"), page(second, "two", "plan")}},
      {book() / "flow.mmd", {diagram(first, "one", "flow.mmd"), diagram(second, "two", "flow.mmd")}},
      {book() / "FLOW.MMD", {diagram(first, "one", "FLOW.MMD"), diagram(second, "two", "FLOW.MMD")}},
      {book() / "notes.txt", {}},
      {book() / ".git" / "HEAD", {}},
      {dir_ / "single.mmd", {{single, std::nullopt, std::nullopt, std::nullopt}}},
      {dir_ / "other.mmd", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changed.string());
    EXPECT_EQ(documents_of_changed_file(*state_, c.changed), c.expected);
  }
}

TEST_F(FileChanges, BooksAreWatchedThroughTheirFoldersAndTheFilesTheyNameOutside) {
  // One resource lies outside the book folder and one inside; only the outer one needs looking
  // after separately.
  write_text(book() / "zenip.toml", "[[resources]]\ntitle = \"Plan\"\npath = \"../notes/plan.txt\"\n\n"
                                    "[[resources]]\ntitle = \"Inside\"\npath = \"inside.txt\"\n");
  write_text(book() / "index.md", "# Home\n");
  write_text(book() / "linked.md", "---\nfile: ../outside/notes.md\n---\n");
  write_text(dir_ / "outside" / "notes.md", "# Notes\n");
  write_text(dir_ / "notes" / "plan.txt", "plan\n");
  write_text(dir_ / "single.mmd", "graph TD\n");
  open_book();
  commit_document_open(*state_, dir_ / "single.mmd", std::nullopt, "S", "mermaid", std::nullopt);
  // The folder of notes.md is there because linked.md names a file in it, and dir_ because of
  // single.mmd. The folder of plan.txt is absent: outside resources are reported through
  // outside_resource_files instead.
  const std::vector<WatchedPath> expected = {
      {dir_ / "outside", false}, {book(), true}, {dir_.path(), false}};
  EXPECT_EQ(watched_paths(*state_), expected);
  EXPECT_EQ(outside_resource_files(*state_), (std::vector<stdfs::path>{dir_.path() / "notes" / "plan.txt"}));
  // A book is represented by its zenip.toml, a single file by itself.
  EXPECT_EQ(document_watch_list(*state_), (std::vector<stdfs::path>{book() / "zenip.toml", dir_.path() / "single.mmd"}));
}

// A book reloads for changes to what it is made of, and not for other files below its
// folder (a book opened at "/" must not reload for every file written on the machine).
TEST_F(FileChanges, ABookReloadsOnlyForChangesToWhatItUses) {
  write_text(book() / "index.md", "# Home\n\n![flow](diagrams/flow.mmd) [data](data/table.csv) [gone](data/missing.csv)\n");
  write_text(book() / "diagrams" / "flow.mmd", "graph TD\n  A --> B\n");
  write_text(book() / "data" / "table.csv", "a,b\n");
  write_text(book() / "guide" / "setup.md", "# Setup\n");
  write_text(book() / "logs" / "deep" / "server.log", "line\n");
  write_text(book() / "node_modules" / "x" / "readme.md", "# dependency\n");
  const std::string id = open_book();
  ASSERT_TRUE(document_with_book(*state_, id).second);  // loaded once, as any page view does
  struct Case {
    const char* name;
    stdfs::path changed;
    bool reloads;
  };
  // Several of these paths, such as new.md, missing.csv and notes.txt, are never written, so the
  // answer cannot depend on the file being there. notes.txt counts only because setup.md lies in
  // the same folder, while server.log has no page beside it. A page ending is not enough either:
  // readme.md is below node_modules.
  const std::vector<Case> cases = {
      {"a page", book() / "guide" / "setup.md", true},
      {"a new page in a folder without pages", book() / "logs" / "deep" / "new.md", true},
      {"the book file", book() / "zenip.toml", true},
      {"a diagram a page shows", book() / "diagrams" / "flow.mmd", true},
      {"a file a page links to", book() / "data" / "table.csv", true},
      {"a missing file a page links to appears", book() / "data" / "missing.csv", true},
      {"another file beside a page", book() / "guide" / "notes.txt", true},
      {"a new folder", book() / "logs", true},
      {"a log file in a folder the book does not use", book() / "logs" / "deep" / "server.log", false},
      {"a file under a build folder", book() / "node_modules" / "x" / "readme.md", false},
      {"a file under a hidden folder", book() / ".git" / "HEAD", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reload_changed_documents(*state_, c.changed), c.reloads ? Texts{id} : Texts{});
  }
  // A folder of pages that went away reloads the book.
  stdfs::remove_all(book() / "guide");
  // With the folder gone, the disk no longer tells that it held pages, yet the book must still be
  // found.
  EXPECT_EQ(reload_changed_documents(*state_, book() / "guide"), Texts{id});
}

TEST_F(FileChanges, ABookWhoseFolderIsGoneIsWatchedThroughItsParent) {
  write_text(book() / "index.md", "# Home\n");
  const std::string id = open_book();
  stdfs::remove_all(book());
  // A folder that does not exist cannot be watched, so the parent is, to notice when the book
  // returns.
  EXPECT_EQ(watched_paths(*state_), (std::vector<WatchedPath>{{dir_.path(), false}}));
  // The book folder itself stands here, where an existing book has its zenip.toml.
  EXPECT_EQ(document_watch_list(*state_), (std::vector<stdfs::path>{book()}));
  EXPECT_EQ(reload_changed_documents(*state_, book()), (std::vector<std::string>{id}));
  EXPECT_TRUE(reload_changed_documents(*state_, book() / ".git" / "HEAD").empty());
  // Closing the document ends both: nothing is left to watch, and the same path reloads nothing.
  handle_document_close(*state_, id);
  EXPECT_TRUE(watched_paths(*state_).empty());
  EXPECT_TRUE(reload_changed_documents(*state_, book()).empty());
}

TEST_F(FileChanges, OnlyADocumentThatAWatchNamesHasAWatch) {
  EXPECT_FALSE(document_has_watch(*state_, "d1"));  // no sessions at all
  {
    // Puts a watch straight into the store. The block ends the store's lock before
    // document_has_watch looks at the store.
    auto store = state_->lock_store();
    store->sessions.emplace_back();
    store->sessions.back().watches.emplace_back();
    store->sessions.back().watches.back().document_id = "d1";
  }
  EXPECT_TRUE(document_has_watch(*state_, "d1"));
  // Ids are compared whole and with their case: "d1" is the beginning of "d10" but does not match
  // it.
  EXPECT_FALSE(document_has_watch(*state_, "d10"));
  EXPECT_FALSE(document_has_watch(*state_, "D1"));
}

TEST_F(FileChanges, AnEmptyListOfDocumentsAnnouncesNothing) {
  // The cursor before the call; finding it unchanged afterwards shows that no event was added.
  const auto before = current_cursor(*state_);
  commit_watcher_changes(*state_, {}, book() / "index.md", {}, true, false);
  EXPECT_EQ(current_cursor(*state_), before);
  EXPECT_TRUE(stdfs::exists(dir_ / "home" / "state.json"));  // saved all the same
}

TEST_F(FileChanges, PagesAreFiledIntoTheFoldersTheirPropertyNames) {
  write_text(book() / "zenip.toml",
             "[[properties]]\nname = \"status\"\nfile_into = { done = \"done\", later = \"../outside\" }\n");
  write_text(book() / "index.md", "# Home\n\nSee [a](a.md) and [b](b.md).\n");
  write_text(book() / "a.md", "---\nstatus: done\n---\n# A\n\nBack [home](index.md).\n");
  write_text(book() / "b.md", "---\nstatus: done\n---\n# B\n");
  write_text(book() / "c.md", "---\nstatus: later\n---\n# C\n");  // a folder out of the book never counts
  stdfs::create_directories(book() / "done");
  const std::string id = open_book("work");
  ASSERT_TRUE(book_files_pages_by_property(*state_, id));

  std::vector<PageFiling> filed;
  {
    // The caller holds the page tree lock around file_pages_by_property, as in the other calls
    // below, because the function moves files and rewrites links in several pages.
    std::lock_guard moving(page_tree_lock(*state_));
    filed = file_pages_by_property(*state_, id);
  }
  // Only a and b: c has a value with a folder, but that folder leads out of the book.
  ASSERT_EQ(filed.size(), 2u);
  EXPECT_EQ(filed[0].previous, "a");
  EXPECT_EQ(filed[0].page, "done/a");
  EXPECT_EQ(filed[1].page, "done/b");
  EXPECT_TRUE(stdfs::exists(book() / "done" / "a.md"));
  EXPECT_FALSE(stdfs::exists(book() / "a.md"));
  EXPECT_TRUE(stdfs::exists(book() / "c.md"));
  EXPECT_EQ(read_text(book() / "index.md"), "# Home\n\nSee [a](done/a.md) and [b](done/b.md).\n");
  // The page's own links are adjusted too: one folder deeper, index.md becomes ../index.md.
  EXPECT_EQ(read_text(book() / "done" / "a.md"), "---\nstatus: done\n---\n# A\n\nBack [home](../index.md).\n");

  auto renamed = logged<model::PageRenamed>();
  ASSERT_EQ(renamed.size(), 2u);
  // from and to hold the title, which filing does not change; the move shows in previous and page,
  // and because gives the property's value that caused it.
  EXPECT_EQ(renamed[0].from, "A");
  EXPECT_EQ(renamed[0].to, "A");
  EXPECT_EQ(renamed[0].previous, "a");
  EXPECT_EQ(renamed[0].because, "done");
  EXPECT_EQ(renamed[1].page, "done/b");

  // Filed once, the pages are in place: nothing more to do.
  std::lock_guard moving(page_tree_lock(*state_));
  EXPECT_TRUE(file_pages_by_property(*state_, id).empty());
}

TEST_F(FileChanges, ABookWithoutFilingPropertiesFilesNothing) {
  write_text(book() / "index.md", "# Home\n");
  const std::string id = open_book();
  EXPECT_FALSE(book_files_pages_by_property(*state_, id));
  // An unknown id is answered with false, not with an error as in document_with_book.
  EXPECT_FALSE(book_files_pages_by_property(*state_, "d99"));
  std::lock_guard moving(page_tree_lock(*state_));
  // Safe to call without asking first: with no filing property the list is simply empty.
  EXPECT_TRUE(file_pages_by_property(*state_, id).empty());
}

TEST_F(FileChanges, DocumentWithBookNamesWhatIsMissing) {
  write_text(dir_ / "single.mmd", "graph TD\n");
  const std::string single = commit_document_open(*state_, dir_ / "single.mmd", std::nullopt, "S", "mermaid",
                                                  std::nullopt);
  try {
    document_with_book(*state_, "d9");
    // Reached only if the call returns without throwing, which would otherwise pass unnoticed.
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), "unknown document `d9`");
  }
  try {
    // This id is known, but it belongs to a single file, so the message has to differ from the one
    // for an unknown document.
    document_with_book(*state_, single);
    ADD_FAILURE();
  } catch (const Error& error) {
    EXPECT_EQ(error.message(), single + " is no book folder");
  }
}

}  // namespace
}  // namespace zenip::server
