/*
 * Drives HttpStore against real files in a temporary folder: exchanges with their bodies, cookies,
 * globals, stream requests and notes. What belongs to one root lies under base /
 * store_folder_name(root). Where a test must know what reached the disk, it opens a second store
 * on the same base or reads the files itself. The fixture names its folder by process and test, so
 * tests running side by side do not meet, and removes it at the end.
 */
#include "requests/runner_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "core/fs.hpp"
#include "requests/transfer.hpp"

namespace zenip::requests {
namespace {

namespace stdfs = std::filesystem;

// A failed stat gives 0, so a missing file fails a comparison with 0600 or 0700 instead of passing
// unnoticed. The mask drops the file type and keeps the permission bits with setuid, setgid and
// sticky.
unsigned mode_of(const stdfs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// With apart false the exchange has no response at all; with it true the answer says that its body
// is kept in a file of its own.
Exchange exchange_with(std::string id, bool apart) {
  Exchange exchange;
  exchange.id = std::move(id);
  exchange.place = "api.http";
  exchange.request = "login";
  exchange.title = "Log in";
  exchange.sent = {"GET", "http://h.test/", {}, std::nullopt};
  if (apart) {
    model::http::Received answer;
    answer.status = 200;
    answer.base64 = true;
    answer.apart = true;
    exchange.response = answer;
  }
  return exchange;
}

class RunnerStore : public ::testing::Test {
 protected:
  stdfs::path dir = stdfs::temp_directory_path() / ("zenip-store-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // The fixture creates none of these folders, so the store has to make the missing parents
  // itself.
  stdfs::path base = dir / "home" / "http";
  stdfs::path root = dir / "book";
  void TearDown() override { stdfs::remove_all(dir); }
};

TEST(StoreFolderName, KeepsLettersAndHashesThePath) {
  // There is no slash in this path, so the whole of it serves as the name: the colon and both
  // backslashes turn into dashes, and eight hash digits follow.
  EXPECT_EQ(store_folder_name("C:\\books\\api"), "C--books-api-8e343e8a");
  EXPECT_EQ(store_folder_name("/srv/my api.old").substr(0, 11), "my-api-old-");
  // The prefix is counted in bytes: ü takes two in UTF-8, which makes 10 for nine characters.
  EXPECT_EQ(store_folder_name("/srv/Bücher_1").substr(0, 10), "Bücher_1-");
  // Both paths end in the same name, so only the hash keeps their folders apart.
  EXPECT_NE(store_folder_name("/a/api"), store_folder_name("/b/api"));
  EXPECT_EQ(store_folder_name("/srv/api").size(), std::string("api-").size() + 8);
}

TEST_F(RunnerStore, KeepsFiveExchangesAndDropsTheOldestBody) {
  {
    HttpStore store(base);
    // All six share one place and one request, and thus one list. It holds five, so saving x6
    // pushes out x1 together with its body file.
    for (int i = 1; i <= 6; ++i) store.save_exchange(root, exchange_with("x" + std::to_string(i), true), "bytes");
    const auto bodies = base / store_folder_name(root) / "bodies";
    EXPECT_FALSE(stdfs::exists(bodies / "x1"));
    EXPECT_TRUE(stdfs::exists(bodies / "x2"));
    EXPECT_EQ(store.body_file(root, "x6"), bodies / "x6");
    // The first three ids were never saved and x1 has been dropped; none of them may lead to a
    // path.
    for (std::string id : {"x", "x1a", "y12", "x1"}) EXPECT_EQ(store.body_file(root, id), std::nullopt) << id;
  }
  HttpStore again(base);  // read back from disk
  auto history = again.history(root, "api.http");
  ASSERT_EQ(history["login"].size(), 5u);
  // The newest exchange comes first.
  EXPECT_EQ(history["login"].front().id, "x6");
  EXPECT_EQ(history["login"].back().id, "x2");
  EXPECT_TRUE(again.history(root, "other").empty());
}

// After a crash a body file can hold less than its answer said: read back, such a file
// is gone, and the whole ones stay.
TEST_F(RunnerStore, ABodyFileCutShortIsDroppedWhenTheStoreIsRead) {
  struct Case {
    const char* id;
    // The length the answer claims, while on_disk is what the file really holds.
    std::uint64_t size;
    bool truncated;
    std::string method;
    std::uint64_t on_disk;
    bool stays;
  };
  // For a truncated answer the whole file is body_bytes_kept long, not the claimed 60 MiB, so x4
  // stays and x5 goes. An answer to HEAD claims a length but has no body, so the empty file of x6
  // is complete.
  const Case cases[] = {
      {"x1", 1000, false, "GET", 1000, true},
      {"x2", 1000, false, "GET", 10, false},
      {"x3", 1000, false, "GET", 0, false},
      {"x4", 60u << 20, true, "GET", body_bytes_kept, true},
      {"x5", 60u << 20, true, "GET", 1000, false},
      {"x6", 1000, false, "HEAD", 0, true},
  };
  const auto bodies = base / store_folder_name(root) / "bodies";
  {
    HttpStore store(base);
    for (const auto& c : cases) {
      Exchange exchange = exchange_with(c.id, true);
      exchange.request = c.id;  // each in a list of its own: none is dropped
      exchange.sent.method = c.method;
      exchange.response->size = c.size;
      exchange.response->truncated = c.truncated;
      // Saved with an empty body; the resize that follows then makes the file differ from its
      // record as the case wants.
      store.save_exchange(root, exchange, "");
      // The file as a crash left it; sparse, so a long one costs nothing.
      stdfs::resize_file(bodies / c.id, c.on_disk);
    }
  }
  HttpStore again(base);
  // Only the body files are dropped; the exchanges themselves all stay in the history.
  ASSERT_EQ(again.history(root, "api.http").size(), std::size(cases));
  for (const auto& c : cases) {
    EXPECT_EQ(again.body_file(root, c.id).has_value(), c.stays) << c.id;
    EXPECT_EQ(stdfs::exists(bodies / c.id), c.stays) << c.id;
  }
}

TEST_F(RunnerStore, FoldersAndFilesAreTheOwnersOnly) {
  HttpStore store(base);
  store.save_exchange(root, exchange_with("x1", true), "secret body");
  store.replace_globals(root, {{"token", "t0k3n"}});
  store.jar_store_cookie(root, "sid=s3ss10n", "http://h.test/");
  const auto folder = base / store_folder_name(root);
  EXPECT_EQ(mode_of(base), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(folder / "bodies"), 0700u);
  for (const char* file : {"responses.json", "cookies.json", "globals.json", "bodies/x1"}) {
    EXPECT_EQ(mode_of(folder / file), 0600u) << file;
  }
  // A file written over is replaced whole, and no temporary stays beside it.
  store.replace_globals(root, {{"token", "t2"}});
  write_http_store_file(folder / "globals.json", "{}");
  EXPECT_EQ(fs::read_file(folder / "globals.json"), "{}");
  for (const auto& entry : stdfs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // A temporary left behind would show here as a name that does not end in .json.
    EXPECT_TRUE(name == "bodies" || name.ends_with(".json")) << name;
  }
  ::umask(0);
  // With the umask at 0 nothing is masked out, so 0600 must come from the writer itself. The umask
  // belongs to the whole process and is set again right after.
  write_http_store_file(folder / "plain", "x");
  EXPECT_EQ(mode_of(folder / "plain"), 0600u);
  ::umask(022);
}

TEST_F(RunnerStore, ScriptGlobalsApplyOnlyWhatChanged) {
  HttpStore store(base);
  store.replace_globals(root, {{"a", "9"}, {"b", "2"}, {"d", "4"}});
  // The script saw the first map and left the second. It did not change a, so the newer 9 stays;
  // it removed b and added c; d was unknown to it and is left alone.
  store.apply_script_globals(root, {{"a", "1"}, {"b", "2"}}, {{"a", "1"}, {"c", "3"}});
  EXPECT_EQ(store.globals(root), (Globals{{"a", "9"}, {"c", "3"}, {"d", "4"}}));
}

TEST_F(RunnerStore, ConcurrentGlobalChangesAllSurvive) {
  HttpStore store(base);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      // Each thread reads, changes and writes the shared map. If two of them started from the same
      // state, one name would be lost and the count would fall below 16. The index is captured by
      // value because the loop goes on changing it.
      store.update_globals(root, [&](Globals& globals) { globals["g" + std::to_string(i)] = "v"; });
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(store.globals(root).size(), 16u);
  HttpStore again(base);
  EXPECT_EQ(again.globals(root).size(), 16u);
}

TEST_F(RunnerStore, UnreadableFilesStartEmpty) {
  const auto folder = base / store_folder_name(root);
  stdfs::create_directories(folder);
  fs::write_file_atomic(folder / "responses.json", "{not json");
  // This is valid JSON, but the value is a number where globals are strings, so the store starts
  // with none.
  fs::write_file_atomic(folder / "globals.json", R"({"a":1})");
  HttpStore store(base);
  EXPECT_TRUE(store.history(root, "api.http").empty());
  EXPECT_TRUE(store.globals(root).empty());
  // A damaged file does not block later saves. Without body bytes no file is made under bodies.
  store.save_exchange(root, exchange_with("x7", false), std::nullopt);
  EXPECT_EQ(fs::read_file(folder / "responses.json").find("x7") != std::string::npos, true);
  EXPECT_FALSE(stdfs::exists(folder / "bodies" / "x7"));
}

TEST_F(RunnerStore, CookiesDeleteAndStreamsAndNotes) {
  HttpStore store(base);
  store.jar_store_cookie(root, "a=1", "http://h.test/");
  store.jar_store_cookie(root, "b=1", "http://h.test/");
  // A cookie is addressed by host, path and name; a key that matches none deletes nothing, and no
  // key at all deletes all of them.
  store.delete_cookies(root, "h.test|/|nope");
  EXPECT_EQ(store.cookies(root).size(), 2u);
  store.delete_cookies(root, "h.test|/|a");
  EXPECT_EQ(store.cookies(root).size(), 1u);
  store.delete_cookies(root, std::nullopt);
  EXPECT_TRUE(store.cookies(root).empty());

  // One more than the 32 that are remembered, so the oldest, x0, is forgotten.
  for (int i = 0; i < 33; ++i) store.remember_stream_request(root, "x" + std::to_string(i), {"GET", "u", {}, {}});
  EXPECT_FALSE(store.find_stream_request(root, "x0"));
  EXPECT_TRUE(store.find_stream_request(root, "x1"));
  // The second lookup shows that finding a request does not use it up, unlike notes, which are
  // gone once taken.
  EXPECT_TRUE(store.find_stream_request(root, "x1"));

  store.queue_note("c1", "one");
  store.queue_note("c1", "two");
  EXPECT_EQ(store.take_notes("c1"), (std::vector<std::string>{"one", "two"}));
  EXPECT_TRUE(store.take_notes("c1").empty());
}

}  // namespace
}  // namespace zenip::requests
