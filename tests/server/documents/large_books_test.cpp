// Books a real server must bound: a page too large to show, a page of many links,
// folders reached through fanned links, and the system's own folders opened as books.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/json.hpp"
#include "support/server_harness.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// A field of /proc/<pid>/status in kB ("VmHWM"), 0 when missing.
std::uint64_t status_kb(int pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1));
  }
  return 0;
}

// User and system CPU time of a process, in clock ticks.
std::uint64_t cpu_ticks(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  std::uint64_t user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

class LargeBooks : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(home());
    server_ = std::make_unique<ServerProcess>(home());
    ASSERT_TRUE(server_->wait_listening()) << server_->log();
    client_ = std::make_unique<LineClient>(LineClient::to(home()));
  }
  stdfs::path home() const { return dir_ / "home"; }
  // The books here are large: on a loaded machine an answer may take far longer than
  // the harness's usual wait.
  json::value call(std::string_view method, json::object params) {
    return client_->call(method, params, std::chrono::seconds(120));
  }
  json::value result(const json::value& reply) {
    if (!reply.as_object().contains("result")) {
      ADD_FAILURE() << json::to_compact(reply).substr(0, 2000);
      return json::object{};
    }
    return reply.as_object().at("result");
  }
  std::string open(const stdfs::path& path) {
    const json::value opened = result(call("document.open", {{"path", path.string()}}));
    return std::string(opened.at("id").as_string());
  }

  TempDir dir_;
  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<LineClient> client_;
};

TEST_F(LargeBooks, APageTooLargeToShowAnswersWithOneWarningBlockInLittleMemory) {
  const stdfs::path book = dir_ / "book";
  write_text(book / "index.md", "# Home\n");
  {
    std::ofstream huge(book / "huge.md", std::ios::binary);
    const std::string line = "- [x] a task with **bold** and a [link](index.md) `code` ~~gone~~\n";
    for (std::size_t written = 0; written < 49'000'000; written += line.size()) huge << line;
  }
  const std::string id = open(book);
  const json::value page = result(call("page.get", {{"document", id}, {"page", "huge"}}));
  const auto& blocks = page.at("blocks").as_array();
  ASSERT_EQ(blocks.size(), 1u);
  const std::string warning = (book / "huge.md").string() + " is larger than zenip shows (16777216 bytes)";
  EXPECT_EQ(blocks[0].at("text").as_string(), warning);
  EXPECT_EQ(page.at("source").as_string(), warning) << "never an empty source for a page that has text";
  EXPECT_TRUE(page.at("exists").as_bool());
  EXPECT_NE(json::to_compact(page).find(warning), std::string::npos);
  EXPECT_LT(json::to_compact(page).size(), 100'000u);
  EXPECT_LT(status_kb(server_->pid(), "VmHWM"), 400'000u) << "the page is never held, parsed or rendered";
}

TEST_F(LargeBooks, NamesThatAreNotUtf8AreLeftOutWithAWarning) {
  const stdfs::path book = dir_ / "names";
  write_text(book / "index.md", "# Home\n");
  write_text(book / "caf\xe9.md", "# Bad name\n");
  write_text(book / "f\xe9" / "inside.md", "# In a bad folder\n");
  write_text(book / "archive" / "2025-01-02-030405" / "old\xff.md", "# Archived\n");
  const json::value opened = result(call("document.open", {{"path", book.string()}}));
  ASSERT_TRUE(opened.is_object() && opened.as_object().contains("book"));
  const auto& pages = opened.at_pointer("/book/pages").as_array();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].at("id").as_string(), "index");
  const std::string text = json::to_compact(opened);
  EXPECT_NE(text.find((book / "caf\xef\xbf\xbd.md").string() + " has a name that is not UTF-8 text; the book leaves it out"),
            std::string::npos)
      << text.substr(0, 3000);
  EXPECT_NE(text.find("old\xef\xbf\xbd.md has a name that is not UTF-8 text"), std::string::npos);
  const json::value page = result(call("page.get", {{"document", std::string(opened.at("id").as_string())}}));
  EXPECT_EQ(page.at("source").as_string(), "# Home\n");
}

TEST_F(LargeBooks, APageOfManyDistinctLinksRenders) {
  const stdfs::path book = dir_ / "links";
  std::string text = "# Links\n\n";
  for (int i = 0; i < 70000; ++i) text += "[see](notes/n" + std::to_string(i) + ".md) ";
  write_text(book / "index.md", text);
  const std::string id = open(book);
  const json::value page = result(call("page.get", {{"document", id}, {"page", "index"}}));
  EXPECT_GE(page.at("blocks").as_array().size(), 2u);
}

TEST_F(LargeBooks, FannedFolderLinksOpenOncePerFolder) {
  const stdfs::path book = dir_ / "fanned";
  constexpr int depth = 15;  // 2^15 paths to the last level
  for (int level = 0; level < depth; ++level) {
    const stdfs::path folder = book / ("l" + std::to_string(level));
    write_text(folder / "page.md", "# Level " + std::to_string(level) + "\n");
    if (level > 0) {
      const stdfs::path above = book / ("l" + std::to_string(level - 1));
      stdfs::create_directory_symlink(folder, above / "a");
      stdfs::create_directory_symlink(folder, above / "b");
    }
  }
  const json::value opened = result(call("document.open", {{"path", book.string()}}));
  EXPECT_EQ(opened.at_pointer("/book/pages").as_array().size(), static_cast<std::size_t>(depth));
  EXPECT_LT(status_kb(server_->pid(), "VmHWM"), 400'000u);
}

TEST_F(LargeBooks, TheSystemsFoldersOpenWithinTheLimitsAndLeaveNoWorkBehind) {
  // /proc leads back to / and into every process's folders through its links.
  const json::value proc = result(call("document.open", {{"path", "/proc"}}));
  EXPECT_LE(proc.at_pointer("/book/pages").as_array().size(), 20000u);
  // Nothing keeps working once the answer is in: the server falls quiet (under a quarter
  // of a core for two seconds) once the reload that a new watch set asks for is done.
  bool quiet = false;
  for (int window = 0; window < 30 && !quiet; ++window) {
    const auto before = cpu_ticks(server_->pid());
    // The real duration is the thing tested: the server's own processing time over it.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    quiet = cpu_ticks(server_->pid()) - before < 50u;
  }
  EXPECT_TRUE(quiet) << "still busy a minute after the answer";

  // / answers within the limits too (changes anywhere below it reload it afterwards, as
  // for any book, so its quiet is not measured on a shared machine). The answer is read
  // as text: file names anywhere on the machine are in it, not all of them UTF-8.
  client_->send(R"({"id":"root","method":"document.open","params":{"path":"/"}})" "\n");
  const auto line = client_->read_line(std::chrono::seconds(120));
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->starts_with(R"({"id":"root","result":{)")) << line->substr(0, 2000);
  // Which limit a walk of / meets first (pages or folders) is the machine's, and the /
  // of a small system (a fresh container) meets neither: a limit it meets is told in
  // one of the two forms, the walk's own tests hold each limit on a folder made for it.
  const bool folders = line->find("/ holds more than 10000 folders; the book shows the pages of the first 10000") !=
                       std::string::npos;
  const bool pages = line->find("/ holds more than 20000 pages; the book shows the first 20000") != std::string::npos;
  const bool some_limit = line->find("/ holds more than ") != std::string::npos;
  EXPECT_TRUE(folders || pages || !some_limit) << line->substr(0, 2000);
  EXPECT_TRUE(call("status", {}).as_object().contains("result"));
}

}  // namespace
}  // namespace zenip::testing
