// The layout of state.json and the saves that write it.
#include "server/persist/layout.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/time.hpp"
#include "server/state/commit.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"
#include "server/persist/file.hpp"
#include "server/persist/ids.hpp"
#include "server/persist/load.hpp"
#include "server/persist/store_files.hpp"
#include "support/scoped.hpp"

namespace zenip::server::persist {
namespace {

namespace stdfs = std::filesystem;

using testing::file_mode;
using testing::temporary_names;
using testing::fixture;

// The parse result is dereferenced unchecked, so the text has to be a valid RFC 3339 time.
time::Timestamp at(const char* text) { return *time::parse_rfc3339(text); }

// A small store touching every kind of top-level key.
Store sample_store() {
  Store store;
  model::Session session;
  session.id = "s1";
  session.name = "main";
  session.cwd = "/work/repo";
  session.created_at = session.updated_at = at("2024-05-01T10:00:00Z");
  store.sessions.push_back(session);
  model::Document document;
  document.id = "d1";
  document.path = "/work/repo/flow.mmd";
  // Quotes and letters outside ASCII put the string escaping into the golden file; the line break
  // in the comment's body below does the same.
  document.title = "flow \"main\" – café";
  document.format = "mermaid";
  document.created_at = document.updated_at = at("2024-05-01T10:00:00Z");
  store.documents.push_back(document);
  model::Comment comment;
  comment.id = "c1";
  comment.document_id = "d1";
  comment.body = "line one\nline two";
  comment.created_at = comment.updated_at = at("2024-05-01T10:00:00Z");
  store.comments.push_back(comment);
  store.cursor = 0;
  // The counters match s1, d1 and c1. A load test reads the golden file made from this store and
  // counts on those ids.
  store.counters.session = 1;
  store.counters.document = 1;
  store.counters.comment = 1;
  return store;
}

TEST(StoreLayout, PrettyInTableOrderWithoutAFinalNewline) {
  std::string golden;
  {
    // Read in binary so that the comparison is byte for byte, without line ends being translated.
    std::ifstream in(fixture("layout.json"), std::ios::binary);
    golden.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string written = write_store(sample_store());
  // With this variable set, the fixture is replaced by the present output and the test is skipped,
  // not passed. Run it again without the variable to compare.
  if (std::getenv("ZENIP_WRITE_GOLDEN")) {
    std::ofstream(fixture("layout.json"), std::ios::binary) << written;
    GTEST_SKIP() << "golden written";
  }
  EXPECT_EQ(written, golden);
  EXPECT_NE(written.back(), '\n');
  EXPECT_EQ(read_store(json::parse(written)), sample_store());
}

TEST(StoreLayout, LeavesOutEmptyOptionalCollectionsAndUnsetValues) {
  json::object root = json::parse(write_store(Store{})).as_object();
  std::vector<std::string> keys;
  for (const auto& member : root) keys.emplace_back(member.key());
  // The keys are compared as a list, so their order counts as well as their presence. Empty
  // optional collections such as drafts are missing from it, while the plain collections are
  // written even when empty.
  EXPECT_EQ(keys, (std::vector<std::string>{"sessions", "documents", "comments", "attachments", "events", "cursor",
                                            "counters", "read_tracking", "conversations", "compact_log", "old_links"}));
  EXPECT_EQ(json::to_compact(root["old_links"]), R"({"comment":0,"reply":0})");
  EXPECT_EQ(json::to_compact(root["counters"]),
            R"({"session":0,"document":0,"comment":0,"reply":0,"attachment":0,"permission":0,"watch":0})");

  Store unset;
  // An unset value drops the key, whereas a fresh store writes it with zeros. The reader can thus
  // tell no record of old links from a record that there were none.
  unset.old_links.reset();
  unset.handed_back_at = at("2024-05-01T10:00:00Z");
  json::object other = json::parse(write_store(unset)).as_object();
  EXPECT_FALSE(other.contains("old_links"));
  EXPECT_TRUE(other.contains("handed_back_at"));
}

TEST(StoreLayout, MissingKeysMeanAFileThatPredatesThem) {
  // The plain reader leaves the marks off and the old links unset. Filling them in belongs to
  // load_store, which has to see that they were missing to know the file needs an upgrade.
  Store read = read_store(json::parse("{}"));
  EXPECT_FALSE(read.read_tracking);
  EXPECT_FALSE(read.conversations);
  EXPECT_FALSE(read.compact_log);
  EXPECT_FALSE(read.old_links);
  EXPECT_TRUE(read.sessions.empty() && read.events.empty());
  EXPECT_EQ(read.counters, Counters{});

  // A counter name the store does not know is passed over, and the counters not given stay at
  // zero.
  Store counters = read_store(json::parse(R"({"counters": {"session": 3, "question": 9}})"));
  EXPECT_EQ(counters.counters.session, 3u);

  // A top-level array is read by position: after eight empty lists the ninth element is the
  // cursor, here 4.
  Store positional = read_store(json::parse(R"([[], [], [], [], [], [], [], [], 4])"));
  EXPECT_EQ(positional.cursor, 4u);
  EXPECT_FALSE(positional.conversations);
  EXPECT_THROW(read_store(json::parse("\"text\"")), Error);
  // Unlike the counters, old links with a member missing are refused and not filled with zero.
  EXPECT_THROW(read_store(json::parse(R"({"old_links": {"reply": 1}})")), Error);
}

TEST(StoreIds, MintFromTheCountersAndContinueAfterARestart) {
  zenip::testing::TempDir home;
  stdfs::path state_file = home.path() / "state.json";
  Store store;
  store.counters.document = 7;
  write_file_atomically(state_file, write_store(store));
  Store loaded = load_store(state_file);
  // A counter holds the last number given out, so minting raises it first: 7 gives d8, and a
  // counter at 0 gives 1.
  EXPECT_EQ(mint_id(loaded.counters, IdKind::document), "d8");
  EXPECT_EQ(mint_id(loaded.counters, IdKind::session), "s1");
  EXPECT_EQ(mint_id(loaded.counters, IdKind::session), "s2");
  EXPECT_EQ(mint_id(loaded.counters, IdKind::watch), "w1");
  EXPECT_EQ(loaded.counters.document, 8u);
}

TEST(StoreSave, NoFileBeforeTheFirstChangeThenAFreshStoreWithAllMarks) {
  zenip::testing::TempDir home;
  stdfs::path state_file = home.path() / "state.json";
  auto state = new_server_state(state_file);
  // Saving with no change made succeeds without creating the file, so true does not mean that a
  // file exists.
  EXPECT_TRUE(save_store(*state));
  EXPECT_FALSE(stdfs::exists(state_file));

  // Minting an id changes a counter, which is enough of a change to be saved. The file is expected
  // as soon as the commit returns.
  commit_state_events(*state, [](Store& store, ChangeList&) { mint_id(store.counters, IdKind::session); });
  ASSERT_TRUE(stdfs::exists(state_file));
  json::object root = json::parse(zenip::testing::read_text(state_file)).as_object();
  EXPECT_EQ(root["read_tracking"], true);
  EXPECT_EQ(root["conversations"], true);
  EXPECT_EQ(root["compact_log"], true);
  EXPECT_EQ(json::to_compact(root["old_links"]), R"({"comment":0,"reply":0})");
  EXPECT_FALSE(root.contains("drafts") || root.contains("handed_back_at"));
  EXPECT_EQ(file_mode(state_file), "600");
  EXPECT_TRUE(temporary_names(home.path()).empty()) << "no temporary file stays";
}

TEST(StoreFiles, WrittenPrivatelyThroughTheirTemporarySibling) {
  zenip::testing::TempDir home;
  stdfs::path state_file = home.path() / "state.json";
  EXPECT_EQ(backup_path(state_file, ".newer"), home.path() / "state.json.newer");

  zenip::testing::write_text(state_file, "old");
  ::chmod(state_file.c_str(), 0644);
  // The file in place was readable by everyone at 0644. The mode is expected to become 600, so the
  // old file's permissions must not carry over.
  write_file_atomically(state_file, "new");
  EXPECT_EQ(zenip::testing::read_text(state_file), "new");
  EXPECT_EQ(file_mode(state_file), "600");

  write_backup(backup_path(state_file, ".newer"), "copy");
  EXPECT_EQ(file_mode(backup_path(state_file, ".newer")), "600");
  EXPECT_TRUE(temporary_names(home.path()).empty());
}

TEST(StoreFiles, FailuresNameTheTemporaryOrTheTarget) {
  zenip::testing::TempDir home;
  // The parent folder does not exist, so the write already fails at the temporary file and the
  // error names that one.
  stdfs::path missing = home.path() / "gone" / "state.json";
  try {
    write_file_atomically(missing, "x");
    ADD_FAILURE();
  } catch (const Error& error) {
    // The temporary name is the writer's own: hidden, after the target, ending in ".tmp".
    const std::string prefix = "writing " + (missing.parent_path() / ".state.json.").string();
    // Only the beginning and the end of the name are checked, because the part between them
    // differs from write to write.
    EXPECT_TRUE(error.chain()[0].starts_with(prefix)) << error.chain()[0];
    EXPECT_TRUE(error.chain()[0].ends_with(".tmp")) << error.chain()[0];
  }
  stdfs::path target = home.path() / "state.json";
  stdfs::create_directories(target / "inside");  // a folder that is not empty cannot be replaced
  try {
    write_file_atomically(target, "x");
    ADD_FAILURE();
  } catch (const Error& error) {
    // Here the temporary file could be written and only the last step failed, so the error names
    // the target.
    EXPECT_EQ(error.chain()[0], "replacing " + target.string());
  }
  EXPECT_TRUE(temporary_names(home.path()).empty()) << "a failed save removes its temporary";
}

}  // namespace
}  // namespace zenip::server::persist
