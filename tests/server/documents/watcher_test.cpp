// The document file watcher against a real server: changes on disk become one
// `document_changed` per document and batch, changes under hidden folders none.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "support/eventually.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"
#include "support/tmpfs_mount.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

class Watcher : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(home());
    stdfs::copy(stdfs::path(ZENIP_FIXTURES_DIR) / "documents", work(), stdfs::copy_options::recursive);
    server_ = std::make_unique<ServerProcess>(home());
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(home()));
    // The open answers once the watcher follows the book: a change from now on counts.
    auto opened = client_->call("document.open", json::object{{"path", (work() / "book").string()}});
    cursor_ = opened.at_pointer("/result/cursor").to_number<std::uint64_t>();
  }
  stdfs::path home() const { return dir_ / "home"; }
  stdfs::path work() const { return dir_ / "work"; }

  // Longer than the 30 s an events.wait here waits for its event.
  static constexpr std::chrono::seconds answer_limit{60};

  std::uint64_t cursor_now() {
    return client_->call("status", json::object{}).at_pointer("/result/cursor").to_number<std::uint64_t>();
  }

  // The first `document_changed` of the document after the event numbered `since`,
  // waiting up to 30 s; null when none came.
  json::value next_change(std::string_view document, std::uint64_t since) {
    for (;;) {
      auto reply = client_->call("events.wait",
                                 json::object{{"since", since}, {"timeout_ms", 30000}, {"kinds", json::array{"document_changed"}}},
                                 answer_limit);
      const auto& events = reply.at_pointer("/result/events").as_array();
      if (events.empty()) return nullptr;
      for (const auto& event : events) {
        if (event.at("document_id").as_string() == document) return event;
      }
      since = reply.at_pointer("/result/cursor").to_number<std::uint64_t>();
    }
  }

  // A diagram file beside the book, opened as a document of its own: a change of it
  // reloads only it, and when its change is announced, every change written before it
  // has been handled (changes are handled in order, a batch's documents in one commit).
  std::string open_witness() {
    save(work() / "witness" / "witness.mmd", "flowchart TD\n  A --> B\n");
    auto opened = client_->call("document.open", json::object{{"path", (work() / "witness" / "witness.mmd").string()}});
    return std::string(opened.at_pointer("/result/id").as_string());
  }
  // Changes the witness and waits for its change; the event's number.
  std::uint64_t witness_change(const std::string& witness) {
    const auto since = cursor_now();
    save(work() / "witness" / "witness.mmd", "flowchart TD\n  A --> " + std::to_string(++witnessed_) + "\n");
    auto changed = next_change(witness, since);
    EXPECT_FALSE(changed.is_null()) << "the witness's change never came";
    return changed.is_null() ? since : changed.at("seq").to_number<std::uint64_t>();
  }

  // The documents of the `document_changed` events numbered after `since` and up to
  // `until`, in order.
  std::vector<std::string> changed_documents(std::uint64_t since, std::uint64_t until) {
    auto reply = client_->call("events.wait", json::object{{"since", since}, {"timeout_ms", 0},
                                                           {"kinds", json::array{"document_changed"}}});
    std::vector<std::string> documents;
    for (const auto& event : reply.at_pointer("/result/events").as_array()) {
      if (event.at("seq").to_number<std::uint64_t>() <= until) documents.emplace_back(event.at("document_id").as_string());
    }
    return documents;
  }
  // How many of those are of the book (d1).
  std::size_t book_changes(std::uint64_t since, std::uint64_t until) {
    const auto documents = changed_documents(since, until);
    return static_cast<std::size_t>(std::count(documents.begin(), documents.end(), "d1"));
  }

  // The payload of the first event of that kind after the cursor (waits up to 30 s);
  // null when none came. The cursor moves past it.
  json::value wait_for(std::string_view kind) {
    auto reply = client_->call("events.wait",
                               json::object{{"since", cursor_}, {"timeout_ms", 30000},
                                            {"kinds", json::array{json::value(std::string(kind))}}},
                               answer_limit);
    const auto& result = reply.as_object().at("result");
    const auto& events = result.as_object().at("events").as_array();
    if (events.empty()) return nullptr;
    cursor_ = events[0].as_object().at("seq").template to_number<std::uint64_t>();
    return events[0];
  }

  static std::string read(const stdfs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static void save(const stdfs::path& path, const std::string& text) {
    stdfs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::trunc);
    out << text;
  }

  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
  std::uint64_t cursor_ = 0;
  int witnessed_ = 0;
};

TEST_F(Watcher, ASavedPageGivesOneChange) {
  const auto witness = open_witness();
  save(work() / "book" / "index.md", "# Welcome\n\nChanged.\n");
  EXPECT_EQ(book_changes(cursor_, witness_change(witness)), 1u);
}

// Whoever opens a document may write to it as soon as the open answers: that change is
// announced, however soon it comes, for every document opened.
TEST_F(Watcher, APageWrittenRightAfterTheOpenAnsweredIsAnnounced) {
  for (int book = 0; book < 5; ++book) {
    const stdfs::path folder = work() / ("fresh" + std::to_string(book));
    save(folder / "index.md", "# Fresh\n");
    auto opened = client_->call("document.open", json::object{{"path", folder.string()}});
    const std::string id(opened.at_pointer("/result/id").as_string());
    save(folder / "index.md", "# Fresh, written at once\n");
    EXPECT_FALSE(next_change(id, opened.at_pointer("/result/cursor").to_number<std::uint64_t>()).is_null()) << id;
  }
}

TEST_F(Watcher, ChangesUnderGitGiveNone) {
  const auto witness = open_witness();
  stdfs::create_directories(work() / "book" / ".git" / "refs");
  save(work() / "book" / ".git" / "HEAD", "ref: refs/heads/other\n");
  save(work() / "book" / ".git" / "refs" / "x", "1\n");
  EXPECT_EQ(book_changes(cursor_, witness_change(witness)), 0u);
}

// Two saves close together (back to back, well inside the watcher's window) are handled
// once; a save after the first was handled is handled again.
TEST_F(Watcher, TwoSavesCloseTogetherAreHandledOnceAndFarApartTwice) {
  const auto witness = open_witness();
  // A loaded machine may hold the test back between the two saves: only a pair written
  // well inside the window says anything, so a slower one is written again.
  bool close_pair = false;
  for (int attempt = 0; attempt < 5 && !close_pair; ++attempt) {
    const auto since = witness_change(witness);
    const auto began = std::chrono::steady_clock::now();
    save(work() / "book" / "index.md", "# Welcome\n\nOne " + std::to_string(attempt) + ".\n");
    save(work() / "book" / "index.md", "# Welcome\n\nTwo " + std::to_string(attempt) + ".\n");
    close_pair = std::chrono::steady_clock::now() - began < std::chrono::milliseconds(40);
    const auto until = witness_change(witness);
    if (close_pair) {
      EXPECT_EQ(book_changes(since, until), 1u);
    }
  }
  ASSERT_TRUE(close_pair) << "no two saves came within 40 ms of each other";

  const auto since = cursor_now();
  save(work() / "book" / "index.md", "# Welcome\n\nThree.\n");
  auto first = next_change("d1", since);
  ASSERT_FALSE(first.is_null());
  save(work() / "book" / "docs" / "spec.md", "# Spec\n\nFour.\n");
  ASSERT_FALSE(next_change("d1", first.at("seq").to_number<std::uint64_t>()).is_null());
  EXPECT_EQ(book_changes(since, witness_change(witness)), 2u);
}

TEST_F(Watcher, ManyFilesChangedAtOnceReloadTheBookOnce) {
  const auto witness = open_witness();
  // Written beforehand, changed all together as a checkout would.
  for (int i = 0; i < 1000; ++i) save(work() / "book" / "many" / ("p" + std::to_string(i) + ".md"), "# P\n");
  const auto since = witness_change(witness);
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) save(work() / "book" / "many" / ("p" + std::to_string(i) + ".md"), "# Q\n");
  const auto span = std::chrono::steady_clock::now() - began;
  const auto changes = book_changes(since, witness_change(witness));
  // One per window of 120 ms the writes span (a loaded machine spreads them over more),
  // never one per file.
  const auto windows = static_cast<std::size_t>(span / std::chrono::milliseconds(120)) + 2;
  EXPECT_LE(changes, windows) << "the writes took " << std::chrono::duration_cast<std::chrono::milliseconds>(span).count()
                              << " ms";
  EXPECT_LT(changes, 100u);
  EXPECT_GE(changes, 1u);
}

TEST_F(Watcher, AFolderMadeAfterTheOpenIsWatchedToo) {
  stdfs::create_directories(work() / "book" / "later");
  // The new folder is a change of the book; by the time it is announced, it is watched.
  auto made = next_change("d1", cursor_);
  ASSERT_FALSE(made.is_null());
  const auto since = made.at("seq").to_number<std::uint64_t>();
  save(work() / "book" / "later" / "new.md", "# New\n");
  EXPECT_FALSE(next_change("d1", since).is_null());
}

// Every page written into a folder made in the book after the open is listed once its
// change is announced: one written with the folder, one written there later, those of
// a folder made inside it later still. So it is while the book's folder, or one of its
// folders, is the folder of another open document too (a diagram of the book opened on
// its own after it, or opened and closed again), whether the folder is made on disk or
// by the folder step: the system keeps one watch for a folder, and the book's watch of
// its whole tree keeps following it.
TEST_F(Watcher, PagesOfAFolderMadeAfterTheOpenAreListedWhateverElseWatchesItsFolders) {
  struct Case {
    std::string name;
    std::string diagram_folder;  // below the book's folder: "" for the book's own
    bool closed = false;         // the diagram's document closed again before the folder is made
    bool by_step = false;        // the folder made by the folder step (`zenip folder create`), not on disk
  };
  const std::vector<Case> cases = {
      {"a diagram beside the pages", "", false, false},
      {"a diagram beside the pages, the folder made by its step", "", false, true},
      {"a diagram in a folder of the book", "docs", false, false},
      {"a diagram in a folder of the book, closed again", "docs", true, false},
  };
  auto has_page = [&](std::string_view id) {
    auto view = client_->call("document.get", json::object{{"target", "d1"}});
    const auto& pages = view.at_pointer("/result/book/pages").as_array();
    return std::any_of(pages.begin(), pages.end(), [&](const json::value& page) { return page.at("id").as_string() == id; });
  };
  int made = 0;
  // One case at a time: a case that fails stops, the next one runs.
  auto run = [&](const Case& one) {
    const stdfs::path diagram = work() / "book" / one.diagram_folder / ("flow" + std::to_string(++made) + ".mmd");
    save(diagram, "flowchart TD\n  A --> B\n");
    auto opened = client_->call("document.open", json::object{{"path", diagram.string()}});
    const std::string id(opened.at_pointer("/result/id").as_string());
    if (one.closed) client_->call("document.close", json::object{{"target", id}});
    ASSERT_TRUE(has_page("index"));  // the book is loaded and followed
    const std::string folder = (one.diagram_folder.empty() ? "" : one.diagram_folder + "/") + "plan-" + std::to_string(made);
    struct Step {
      std::string folder;  // made first, when not empty
      std::string page;    // then written
    };
    const std::vector<Step> steps = {
        {folder, folder + "/item-1"},
        {"", folder + "/item-2"},
        {folder + "/inner", folder + "/inner/deep"},
        {"", folder + "/inner/deeper"},
    };
    for (const auto& step : steps) {
      const auto since = cursor_now();
      if (step.folder == folder && one.by_step) {
        json::object params{{"document", "d1"}, {"title", "Plan " + std::to_string(made)}};
        if (!one.diagram_folder.empty()) params["parent"] = one.diagram_folder;
        auto created = client_->call("folder.create", params);
        ASSERT_EQ(created.at_pointer("/result/folder").as_string(), folder) << json::to_compact(created);
      } else if (!step.folder.empty()) {
        stdfs::create_directory(work() / "book" / step.folder);
      }
      save(work() / "book" / (step.page + ".md"), "# " + step.page + "\n");
      ASSERT_FALSE(next_change("d1", since).is_null()) << step.page << " was never announced";
      // The list is read after the change was announced: every change written before it
      // is handed in by then.
      EXPECT_TRUE(has_page(step.page)) << step.page << " is not listed";
    }
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    run(one);
  }
}

// A folder that comes into the book with pages in it (moved in whole) hands in its
// pages as changed, not only itself: a page whose property files it elsewhere is
// filed, as one written there later would be.
TEST_F(Watcher, PagesOfAFolderMovedIntoTheBookAreHandledAsChanged) {
  const stdfs::path book = work() / "book";
  save(book / "zenip.toml", "[[properties]]\nname = \"status\"\nfile_into = { done = \"done\" }\n");
  stdfs::create_directories(book / "done");
  ASSERT_FALSE(next_change("d1", cursor_).is_null());
  cursor_ = cursor_now();
  save(work() / "outside" / "plan" / "steps" / "step.md", "---\nstatus: done\n---\n# Step\n");
  stdfs::rename(work() / "outside" / "plan", book / "plan");
  auto renamed = wait_for("page_renamed");
  ASSERT_FALSE(renamed.is_null()) << "the page of the folder moved in was not filed";
  EXPECT_EQ(renamed.at_pointer("/previous").as_string(), "plan/steps/step");
  EXPECT_EQ(renamed.at_pointer("/page").as_string(), "done/step");
  EXPECT_TRUE(stdfs::exists(book / "done" / "step.md"));
}

// A book folder removed and written anew (a checkout, a tool that writes it afresh) or
// moved away and back is watched again once it is back: its later edits are read and
// announced, not lost to a watch that went with the old folder.
TEST_F(Watcher, ABookFolderWrittenAnewOrMovedBackIsFollowedAgain) {
  auto index_title = [&] {
    auto view = client_->call("document.get", json::object{{"target", "d1"}});
    for (const auto& page : view.at_pointer("/result/book/pages").as_array()) {
      if (page.at("id") == "index") return std::string(page.at("title").as_string());
    }
    return std::string();
  };
  auto edit_is_followed = [&](const std::string& title) {
    save(work() / "book" / "index.md", "# " + title + "\n");
    EXPECT_TRUE(eventually([&] { return index_title() == title; })) << "still " << index_title();
    const auto since = cursor_now();
    save(work() / "book" / "index.md", "# " + title + ", again\n");
    EXPECT_FALSE(next_change("d1", since).is_null()) << title;
    EXPECT_TRUE(eventually([&] { return index_title() == title + ", again"; })) << "still " << index_title();
  };
  const stdfs::path kept = dir_ / "kept";
  stdfs::copy(work() / "book", kept, stdfs::copy_options::recursive);

  stdfs::remove_all(work() / "book");
  save(work() / "book" / "index.md", "# Anew\n");
  stdfs::create_directories(work() / "book" / "docs");
  edit_is_followed("Written anew");

  stdfs::rename(work() / "book", dir_ / "moved");
  stdfs::rename(kept, work() / "book");
  edit_is_followed("Moved back");
}

// A file that only a resource entry names, beside the book, reloads the book; the other
// files of its folder do not.
TEST_F(Watcher, AResourceFileOutsideTheBookReloadsIt) {
  const auto witness = open_witness();
  save(work() / "notes" / "plan.txt", "plan\n");
  save(work() / "book" / "zenip.toml", "[[resources]]\ntitle = \"Plan\"\npath = \"../notes/plan.txt\"\n");
  ASSERT_FALSE(next_change("d1", cursor_).is_null());
  // An open answers once the watcher follows the state: the resource's folder with it.
  client_->call("document.open", json::object{{"path", (work() / "witness" / "witness.mmd").string()}});
  auto since = cursor_now();
  save(work() / "notes" / "other.txt", "other\n");
  EXPECT_EQ(book_changes(since, witness_change(witness)), 0u);
  since = cursor_now();
  save(work() / "notes" / "plan.txt", "plan, changed\n");
  EXPECT_FALSE(next_change("d1", since).is_null());
  EXPECT_EQ(book_changes(since, witness_change(witness)), 1u);
}

// Opening a document rebuilds the watch set; that alone reloads nothing. Afterwards a
// changed file reloads exactly the document it belongs to.
TEST_F(Watcher, OpeningAnotherDocumentReloadsNoneAndAnEditReloadsOnlyItsOwn) {
  stdfs::create_directories(work() / "diagrams");
  stdfs::create_directories(work() / "more");
  stdfs::create_directories(work() / "notes");
  save(work() / "notes" / "plan.md", "# Plan\n");
  save(work() / "diagrams" / "flow.mmd", "flowchart TD\n  A --> B\n");
  save(work() / "more" / "states.mmd", "stateDiagram-v2\n  [*] --> Idle\n");
  // A one-file book counts the pictures and diagrams of its folder as its own: it
  // stands apart from the diagrams here.
  for (const auto& path : {work() / "diagrams" / "flow.mmd", work() / "notes" / "plan.md"}) {
    client_->call("document.open", json::object{{"path", path.string()}});
  }
  auto revisions = [&] {
    std::map<std::string, std::uint64_t> by_id;
    auto listed = client_->call("document.list", json::object{});
    for (const auto& entry : listed.at_pointer("/result").as_array()) {
      by_id[std::string(entry.at_pointer("/id").as_string())] = entry.at_pointer("/revision").to_number<std::uint64_t>();
    }
    return by_id;
  };
  const auto before = revisions();
  ASSERT_EQ(before.size(), 3u);
  for (const auto& [id, revision] : before) EXPECT_EQ(revision, 1u) << id;

  // The fourth document is the witness: once its own change is announced, a reload the
  // open had caused would have been announced before it.
  auto fourth = client_->call("document.open", json::object{{"path", (work() / "more" / "states.mmd").string()}});
  const auto opened = fourth.at_pointer("/result/cursor").to_number<std::uint64_t>();
  auto witnessed = [&] {
    const auto since = cursor_now();
    save(work() / "more" / "states.mmd", "stateDiagram-v2\n  [*] --> S" + std::to_string(++witnessed_) + "\n");
    auto changed = next_change("d4", since);
    EXPECT_FALSE(changed.is_null());
    return changed.is_null() ? since : changed.at("seq").to_number<std::uint64_t>();
  };
  EXPECT_EQ(changed_documents(opened, witnessed()), std::vector<std::string>{"d4"});
  auto after = revisions();
  after.erase("d4");
  EXPECT_EQ(after, before);

  const auto since = cursor_now();
  save(work() / "diagrams" / "flow.mmd", "flowchart TD\n  A --> C\n");
  auto changed = next_change("d2", since);
  ASSERT_FALSE(changed.is_null());
  EXPECT_EQ(changed_documents(since, witnessed()), (std::vector<std::string>{"d2", "d4"}));
}

// A folder made in the book and removed at once (an editor's or a tool's scratch
// folder) is gone before it can be watched: nothing was missed, and the documents it
// does not belong to are not reloaded.
TEST_F(Watcher, AFolderGoneBeforeItIsWatchedReloadsOnlyTheBook) {
  save(work() / "diagrams" / "flow.mmd", "flowchart TD\n  A --> B\n");
  auto other = client_->call("document.open", json::object{{"path", (work() / "diagrams" / "flow.mmd").string()}});
  const std::string bystander(other.at_pointer("/result/id").as_string());
  const auto witness = open_witness();
  const auto since = cursor_now();
  for (int i = 0; i < 200; ++i) {
    stdfs::create_directories(work() / "book" / "scratch" / "deeper");
    stdfs::remove_all(work() / "book" / "scratch");
  }
  const auto documents = changed_documents(since, witness_change(witness));
  EXPECT_EQ(std::count(documents.begin(), documents.end(), bystander), 0) << ::testing::PrintToString(documents);
  EXPECT_GE(std::count(documents.begin(), documents.end(), "d1"), 1) << ::testing::PrintToString(documents);
}

// A file system mounted and unmounted elsewhere on the machine (another program's
// scratch disk) changes no file of the open documents: nothing reloads, though the
// book is looked up meanwhile and every lookup hands in what the system told.
TEST_F(Watcher, AMountElsewhereReloadsNothing) {
  const auto witness = open_witness();
  stdfs::create_directories(work() / "scratch");
  const auto since = cursor_now();
  TmpfsMount scratch(work() / "scratch");
  if (!scratch.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  client_->call("document.get", json::object{{"target", "d1"}});
  scratch.unmount();
  client_->call("document.get", json::object{{"target", "d1"}});
  EXPECT_EQ(changed_documents(since, witness_change(witness)), std::vector<std::string>{witness});
}

// A file system mounted on a folder of the book shows other files there: the book is
// reloaded without the pages it hides, a page written on it is followed as any other,
// and the unmount brings the hidden pages back.
TEST_F(Watcher, AFileSystemMountedInTheBookIsFollowedAsPartOfIt) {
  auto has_page = [&](std::string_view id) {
    auto view = client_->call("document.get", json::object{{"target", "d1"}});
    const auto& pages = view.at_pointer("/result/book/pages").as_array();
    return std::any_of(pages.begin(), pages.end(), [&](const json::value& page) { return page.at("id").as_string() == id; });
  };
  auto seq = [](const json::value& event) { return event.at("seq").to_number<std::uint64_t>(); };
  const auto witness = open_witness();
  save(work() / "book" / "disk" / "under.md", "# Under the disk\n");
  const auto since = witness_change(witness);  // the page's folder is watched by now
  ASSERT_TRUE(has_page("disk/under"));
  TmpfsMount disk(work() / "book" / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const auto mounted = next_change("d1", since);
  ASSERT_FALSE(mounted.is_null()) << "the mount was not seen";
  EXPECT_TRUE(eventually([&] { return !has_page("disk/under"); }));

  save(work() / "book" / "disk" / "on-disk.md", "# On the disk\n");
  const auto written = next_change("d1", seq(mounted));
  ASSERT_FALSE(written.is_null()) << "a page written on the mounted disk was not seen";
  EXPECT_TRUE(eventually([&] { return has_page("disk/on-disk"); }));

  disk.unmount();
  EXPECT_FALSE(next_change("d1", seq(written)).is_null()) << "the unmount was not seen";
  EXPECT_TRUE(eventually([&] { return has_page("disk/under") && !has_page("disk/on-disk"); }));
}

// A file system mounted over a document's own folder hides its file: the document is
// reloaded, and the folder the path shows now is watched in place of the hidden one.
TEST_F(Watcher, AFileSystemMountedOverADocumentsFolderIsWatchedInstead) {
  const auto witness = open_witness();
  const auto since = cursor_now();
  TmpfsMount disk(work() / "witness");
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  const auto hidden = next_change(witness, since);
  ASSERT_FALSE(hidden.is_null()) << "the mount was not seen";
  save(work() / "witness" / "witness.mmd", "flowchart TD\n  On --> Disk\n");
  EXPECT_FALSE(next_change(witness, hidden.at("seq").to_number<std::uint64_t>()).is_null())
      << "the file written on the mounted disk was not seen";
}

// A page whose property files it into a folder is moved there with the links to it;
// an editor that still holds the linking page's older text and saves it with an added
// paragraph gets both: the server's rewritten link and the paragraph.
TEST_F(Watcher, FiledPagesMoveAndAnEditorsOlderTextIsMergedBack) {
  const stdfs::path book = work() / "book";
  const auto witness = open_witness();
  save(book / "zenip.toml", "[[properties]]\nname = \"status\"\nfile_into = { done = \"done\" }\n");
  stdfs::create_directories(book / "done");
  const std::string old_index = "# Welcome\n\nSee [the plan](plan.md).\n\nThe end.\n";
  save(book / "index.md", old_index);
  save(book / "plan.md", "---\nstatus: open\n---\n# Plan\n");
  cursor_ = witness_change(witness);  // the book as written so far is loaded

  save(book / "plan.md", "---\nstatus: done\n---\n# Plan\n");
  auto renamed = wait_for("page_renamed");
  ASSERT_FALSE(renamed.is_null());
  EXPECT_EQ(renamed.at_pointer("/previous").as_string(), "plan");
  EXPECT_EQ(renamed.at_pointer("/page").as_string(), "done/plan");
  EXPECT_EQ(renamed.at_pointer("/because").as_string(), "done");
  EXPECT_TRUE(stdfs::exists(book / "done" / "plan.md"));
  EXPECT_EQ(read(book / "index.md"), "# Welcome\n\nSee [the plan](done/plan.md).\n\nThe end.\n");

  save(book / "index.md", old_index + "\nA paragraph of the human.\n");
  auto conflict = wait_for("edit_conflict");
  ASSERT_FALSE(conflict.is_null());
  EXPECT_EQ(conflict.at_pointer("/page").as_string(), "index");
  EXPECT_TRUE(conflict.at_pointer("/restored").as_bool());
  EXPECT_EQ(read(book / "index.md"),
            "# Welcome\n\nSee [the plan](done/plan.md).\n\nThe end.\n\nA paragraph of the human.\n");
}

}  // namespace
}  // namespace zenip::testing
