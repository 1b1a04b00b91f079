// The document file watcher against a real server: changes on disk become one
// `document_changed` per document and batch, changes under hidden folders none.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "core/json.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace fs = std::filesystem;

class Watcher : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home());
    fs::copy(fs::path(ZENIP_FIXTURES_DIR) / "documents", work(), fs::copy_options::recursive);
    server_ = std::make_unique<ServerProcess>(home());
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(home()));
    auto opened = client_->call("document.open", json::object{{"path", (work() / "book").string()}});
    cursor_ = opened.at_pointer("/result/cursor").to_number<std::uint64_t>();
    // The watch set is applied by the event of the open; wait until the watcher has it.
    settle();
  }
  fs::path home() const { return dir_ / "home"; }
  fs::path work() const { return dir_ / "work"; }

  // Waits a while past the watcher's window so every pending change is handled.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }

  // The `document_changed` events numbered after the cursor so far (waits up to `limit`
  // for the first).
  std::size_t changes_since_start(std::uint64_t limit_ms) {
    std::size_t count = 0;
    std::uint64_t since = cursor_;
    for (;;) {
      auto reply = client_->call("events.wait", json::object{{"since", since}, {"timeout_ms", limit_ms},
                                                             {"kinds", json::array{"document_changed"}}});
      const auto& result = reply.as_object().at("result");
      const auto& events = result.as_object().at("events").as_array();
      if (events.empty()) return count;
      count += events.size();
      since = result.as_object().at("cursor").to_number<std::uint64_t>();
      limit_ms = 300;
    }
  }

  // The payload of the first event of that kind after the cursor (waits up to 5 s); null
  // when none came. The cursor moves past it.
  json::value wait_for(std::string_view kind) {
    auto reply = client_->call("events.wait", json::object{{"since", cursor_}, {"timeout_ms", 5000},
                                                           {"kinds", json::array{json::value(std::string(kind))}}});
    const auto& result = reply.as_object().at("result");
    const auto& events = result.as_object().at("events").as_array();
    if (events.empty()) return nullptr;
    cursor_ = events[0].as_object().at("seq").template to_number<std::uint64_t>();
    return events[0];
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static void save(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
  }

  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
  std::uint64_t cursor_ = 0;
};

TEST_F(Watcher, ASavedPageGivesOneChange) {
  save(work() / "book" / "index.md", "# Welcome\n\nChanged.\n");
  EXPECT_EQ(changes_since_start(3000), 1u);
}

TEST_F(Watcher, ChangesUnderGitGiveNone) {
  fs::create_directories(work() / "book" / ".git" / "refs");
  settle();
  cursor_ = client_->call("document.get", json::object{{"target", "d1"}}).at_pointer("/result/cursor")
                .to_number<std::uint64_t>();
  save(work() / "book" / ".git" / "HEAD", "ref: refs/heads/other\n");
  save(work() / "book" / ".git" / "refs" / "x", "1\n");
  EXPECT_EQ(changes_since_start(500), 0u);
}

TEST_F(Watcher, TwoSavesCloseTogetherAreHandledOnceAndFarApartTwice) {
  save(work() / "book" / "index.md", "# Welcome\n\nOne.\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  save(work() / "book" / "index.md", "# Welcome\n\nTwo.\n");
  settle();
  EXPECT_EQ(changes_since_start(500), 1u);

  cursor_ = client_->call("document.get", json::object{{"target", "d1"}}).at_pointer("/result/cursor")
                .to_number<std::uint64_t>();
  save(work() / "book" / "index.md", "# Welcome\n\nThree.\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  save(work() / "book" / "docs" / "spec.md", "# Spec\n\nFour.\n");
  settle();
  EXPECT_EQ(changes_since_start(500), 2u);
}

TEST_F(Watcher, ManyFilesChangedAtOnceReloadTheBookOnce) {
  // Written beforehand, changed all together as a checkout would.
  fs::create_directories(work() / "book" / "many");
  for (int i = 0; i < 1000; ++i) save(work() / "book" / "many" / ("p" + std::to_string(i) + ".md"), "# P\n");
  settle();
  cursor_ = client_->call("document.get", json::object{{"target", "d1"}}).at_pointer("/result/cursor")
                .to_number<std::uint64_t>();
  for (int i = 0; i < 1000; ++i) save(work() / "book" / "many" / ("p" + std::to_string(i) + ".md"), "# Q\n");
  settle();
  EXPECT_LE(changes_since_start(500), 3u);  // one per window the writes span, not one per file
  EXPECT_GE(changes_since_start(500), 1u);
}

TEST_F(Watcher, AFolderMadeAfterTheOpenIsWatchedToo) {
  fs::create_directories(work() / "book" / "later");
  settle();
  cursor_ = client_->call("document.get", json::object{{"target", "d1"}}).at_pointer("/result/cursor")
                .to_number<std::uint64_t>();
  save(work() / "book" / "later" / "new.md", "# New\n");
  EXPECT_EQ(changes_since_start(3000), 1u);
}

// A file that only a resource entry names, beside the book, reloads the book; the other
// files of its folder do not.
TEST_F(Watcher, AResourceFileOutsideTheBookReloadsIt) {
  fs::create_directories(work() / "notes");
  save(work() / "notes" / "plan.txt", "plan\n");
  save(work() / "book" / "zenip.toml", "[[resources]]\ntitle = \"Plan\"\npath = \"../notes/plan.txt\"\n");
  settle();
  cursor_ = client_->call("document.get", json::object{{"target", "d1"}}).at_pointer("/result/cursor")
                .to_number<std::uint64_t>();
  save(work() / "notes" / "other.txt", "other\n");
  settle();
  EXPECT_EQ(changes_since_start(300), 0u);
  save(work() / "notes" / "plan.txt", "plan, changed\n");
  EXPECT_EQ(changes_since_start(3000), 1u);
}

// Opening a document rebuilds the watch set; that alone reloads nothing. Afterwards a
// changed file reloads exactly the document it belongs to.
TEST_F(Watcher, OpeningAnotherDocumentReloadsNoneAndAnEditReloadsOnlyItsOwn) {
  fs::create_directories(work() / "diagrams");
  fs::create_directories(work() / "more");
  fs::create_directories(work() / "notes");
  save(work() / "notes" / "plan.md", "# Plan\n");
  save(work() / "diagrams" / "flow.mmd", "flowchart TD\n  A --> B\n");
  save(work() / "more" / "states.mmd", "stateDiagram-v2\n  [*] --> Idle\n");
  // A one-file book counts the pictures and diagrams of its folder as its own: it
  // stands apart from the diagrams here.
  for (const auto& path : {work() / "diagrams" / "flow.mmd", work() / "notes" / "plan.md"}) {
    client_->call("document.open", json::object{{"path", path.string()}});
  }
  settle();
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

  auto fourth = client_->call("document.open", json::object{{"path", (work() / "more" / "states.mmd").string()}});
  cursor_ = fourth.at_pointer("/result/cursor").to_number<std::uint64_t>();
  EXPECT_EQ(changes_since_start(1000), 0u);
  auto after = revisions();
  after.erase("d4");
  EXPECT_EQ(after, before);

  save(work() / "diagrams" / "flow.mmd", "flowchart TD\n  A --> C\n");
  auto changed = wait_for("document_changed");
  ASSERT_FALSE(changed.is_null());
  EXPECT_EQ(changed.at_pointer("/document_id").as_string(), "d2") << json::to_compact(changed);
  settle();
  EXPECT_EQ(changes_since_start(300), 0u);
}

// A page whose property files it into a folder is moved there with the links to it;
// an editor that still holds the linking page's older text and saves it with an added
// paragraph gets both: the server's rewritten link and the paragraph.
TEST_F(Watcher, FiledPagesMoveAndAnEditorsOlderTextIsMergedBack) {
  const fs::path book = work() / "book";
  save(book / "zenip.toml", "[[properties]]\nname = \"status\"\nfile_into = { done = \"done\" }\n");
  fs::create_directories(book / "done");
  const std::string old_index = "# Welcome\n\nSee [the plan](plan.md).\n\nThe end.\n";
  save(book / "index.md", old_index);
  save(book / "plan.md", "---\nstatus: open\n---\n# Plan\n");
  settle();
  cursor_ = client_->call("document.get", json::object{{"target", "d1"}}).at_pointer("/result/cursor")
                .to_number<std::uint64_t>();

  save(book / "plan.md", "---\nstatus: done\n---\n# Plan\n");
  auto renamed = wait_for("page_renamed");
  ASSERT_FALSE(renamed.is_null());
  EXPECT_EQ(renamed.at_pointer("/previous").as_string(), "plan");
  EXPECT_EQ(renamed.at_pointer("/page").as_string(), "done/plan");
  EXPECT_EQ(renamed.at_pointer("/because").as_string(), "done");
  EXPECT_TRUE(fs::exists(book / "done" / "plan.md"));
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
