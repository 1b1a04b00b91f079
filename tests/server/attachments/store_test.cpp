// Storing attachments: the name rules, one file and one record per content and name,
// files never replaced, and attach_file reading nothing but regular files of a
// bounded size.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/error.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "server/attachments/attachments.hpp"
#include "state_home.hpp"

namespace zenip::server::testing {
namespace {

using zenip::testing::read_text;
using zenip::testing::write_text;

// The cleaned name becomes part of a file name on disk, so the result must be a single component
// that is never empty.
TEST(AttachmentNames, AreCleanedToOneSafeComponent) {
  struct Case {
    std::string given;
    std::string stored;
  };
  // Both kinds of slash separate folders, and only the last part is kept. Dots and dashes at the
  // front are dropped, so `.env` becomes `env`, and a name with nothing left becomes `file`. Other
  // unwanted characters turn into one `-` each without being merged: the space and the bracket in
  // `Bericht (final)` give two. The cut at 96 characters pays no heed to the extension, so 100
  // letters and `.png` lose the ending.
  const std::vector<Case> cases = {
      {"docs/Screen Shot 2024.png", "Screen-Shot-2024.png"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\windows\\win.ini", "win.ini"},
      {"..", "file"},
      {"///", "file"},
      {"---", "file"},
      {"", "file"},
      {".env", "env"},
      {"Bericht (final) ä_1.txt", "Bericht--final--ä_1.txt"},
      {"a:b@c", "a-b-c"},
      {"name\n.txt", "name-.txt"},
      {std::string(200, 'x'), std::string(96, 'x')},
      {std::string(100, 'y') + ".png", std::string(96, 'y')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(clean_attachment_name(c.given), c.stored);
  }
}

// `attachment_name_chars` only swaps characters one for one. It neither splits at slashes nor
// strips dashes at the front, so `(a)` keeps both of its dashes.
TEST(AttachmentNames, KeepTheirCharacterCount) {
  EXPECT_EQ(attachment_name_chars("ä ö/ü\\x"), "ä-ö-ü-x");
  EXPECT_EQ(attachment_name_chars("(a)"), "-a-");
  // 96 characters, not bytes: a name of two-byte letters keeps 96 of them.
  EXPECT_EQ(clean_attachment_name(std::string(200, 'a') + "ää"), std::string(96, 'a'));
  // 100 letters of two bytes are cut to 96 letters, which is 192 bytes. Counting bytes would keep
  // just 48 of them.
  std::string umlauts;
  for (int i = 0; i < 100; ++i) umlauts += "ä";
  std::string kept;
  for (int i = 0; i < 96; ++i) kept += "ä";
  EXPECT_EQ(clean_attachment_name(umlauts), kept);
}

// A type from the caller is used only when it says something: a missing one, an empty one and
// `application/octet-stream` all fall back to the extension, and a name without a known extension
// gets the general type.
TEST(AttachmentNames, MediaTypeFromTheCallerOrTheExtension) {
  struct Case {
    std::string name;
    std::optional<std::string> given;
    std::string media;
  };
  const std::vector<Case> cases = {
      {"shot.png", std::nullopt, "image/png"},
      {"shot.png", "application/octet-stream", "image/png"},
      {"shot.png", "", "image/png"},
      {"shot.png", "text/plain", "text/plain"},
      {"archive", std::nullopt, "application/octet-stream"},
      {"env", std::nullopt, "application/octet-stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(attachment_media_type(c.name, c.given), c.media);
  }
}

// The two names differ only by a folder, so they are equal once cleaned. The second call must find
// the first record and neither write a file nor spend an id.
TEST(AttachmentStore, SameBytesAndNameGiveOneFileAndOneRecord) {
  StateHome home;
  auto first = add_attachment(*home.state, "docs/Screen Shot 2024.png", std::nullopt, "PNG bytes");
  auto again = add_attachment(*home.state, "Screen Shot 2024.png", std::nullopt, "PNG bytes");
  EXPECT_EQ(first, again);
  EXPECT_EQ(first.id, "a1");
  EXPECT_EQ(first.name, "Screen-Shot-2024.png");
  EXPECT_EQ(first.mime, "image/png");
  EXPECT_EQ(first.size, 9u);
  // The file name is the hash of the bytes, a dash and the cleaned name. Equal content under an
  // equal name therefore leads to the same path.
  EXPECT_EQ(first.path, home.home() / "attachments" / (text::fnv1a64_hex("PNG bytes") + "-Screen-Shot-2024.png"));
  EXPECT_EQ(read_text(first.path), "PNG bytes");
  {
    // The store is held only inside this block and let go before the files are looked at.
    auto store = home.state->lock_store();
    EXPECT_EQ(store->attachments.size(), 1u);
    EXPECT_EQ(store->counters.attachment, 1u);
  }
  // Saved: the record is in state.json.
  auto saved = json::parse(read_text(home.home() / "state.json"));
  EXPECT_EQ(saved.at("attachments").as_array().size(), 1u);
  // Only the stored file is left in the folder (no temporary).
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.home() / "attachments")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

// Changing either the name or the bytes is enough for a new record with the next id. The paths of
// `a` and `c` differ by the hash alone, so the same name cannot overwrite older content.
TEST(AttachmentStore, OtherNamesOrBytesGiveOtherRecords) {
  StateHome home;
  auto a = add_attachment(*home.state, "one.txt", std::nullopt, "same");
  auto b = add_attachment(*home.state, "two.txt", std::nullopt, "same");
  auto c = add_attachment(*home.state, "one.txt", std::nullopt, "other");
  EXPECT_EQ(a.id, "a1");
  EXPECT_EQ(b.id, "a2");
  EXPECT_EQ(c.id, "a3");
  EXPECT_NE(a.path, c.path);
  EXPECT_EQ(read_text(a.path), "same");
  EXPECT_EQ(read_text(c.path), "other");
}

TEST(AttachmentStore, ALongNameOfWideLettersIsStoredWhenItFits) {
  StateHome home;
  // 79 three-byte letters: 237 bytes, 254 with the hash, the most a file name holds.
  std::string name;
  // The limit of 96 characters does not cut this name, so its length in bytes is what counts: 237,
  // plus 16 hash digits and a dash, is 254. One more letter would make 257, over the 255 bytes
  // common file systems allow.
  for (int i = 0; i < 79; ++i) name += "語";
  auto stored = add_attachment(*home.state, name, std::nullopt, "bytes");
  EXPECT_EQ(stored.name, name);
  EXPECT_EQ(read_text(stored.path), "bytes");
}

// The path already stands for this hash and name, so a file found there is taken as it is and the
// record points to it.
TEST(AttachmentStore, AFileAlreadyThereIsNeverReplaced) {
  StateHome home;
  // Works out the path beforehand, so that the file is in place before the attachment is added.
  const auto path = home.home() / "attachments" / attachment_file_name("new bytes", "note.txt");
  write_text(path, "written before");
  auto stored = add_attachment(*home.state, "note.txt", std::nullopt, "new bytes");
  EXPECT_EQ(stored.path, path);
  EXPECT_EQ(read_text(path), "written before");
}

// The folder comes before the record: when it cannot be made, the store gets no entry and the
// counter stays at 0, so no id is lost.
TEST(AttachmentStore, AFolderThatCannotBeMadeRecordsNothing) {
  StateHome home;
  write_text(home.home() / "attachments", "a file where the folder belongs");
  auto message = error_of([&] { add_attachment(*home.state, "x.txt", std::nullopt, "bytes"); });
  EXPECT_TRUE(message.starts_with("creating " + (home.home() / "attachments").string() + ": ")) << message;
  auto store = home.state->lock_store();
  EXPECT_TRUE(store->attachments.empty());
  EXPECT_EQ(store->counters.attachment, 0u);
}

// Looking for a record and adding a new one must act as one step. If two calls could both find
// nothing, one of them would return `a2`.
TEST(AttachmentStore, CallsAtOnceWithTheSameBytesKeepOneRecord) {
  StateHome home;
  // Sized in advance: each thread writes only its own element, so the list needs no lock.
  std::vector<std::string> ids(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The index is captured by value, since the loop goes on changing `i` while the threads run.
    threads.emplace_back([&, i] { ids[i] = add_attachment(*home.state, "same.txt", std::nullopt, "same bytes").id; });
  }
  // The ids may be read only after all threads have ended.
  for (auto& thread : threads) thread.join();
  for (const auto& id : ids) EXPECT_EQ(id, "a1");
  auto store = home.state->lock_store();
  EXPECT_EQ(store->attachments.size(), 1u);
  EXPECT_EQ(store->counters.attachment, 1u);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.home() / "attachments")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

// A second state reads the same `state.json`. It must find the old record, recognise the same
// content again and go on counting, so the next new file is `a2` and not a second `a1`.
TEST(AttachmentStore, RecordsSurviveARestart) {
  StateHome home;
  auto first = add_attachment(*home.state, "a.txt", std::nullopt, "one");
  auto restarted = new_server_state(home.home() / "state.json");
  EXPECT_EQ(attachment_by_id(*restarted, "a1"), first);
  EXPECT_EQ(add_attachment(*restarted, "a.txt", std::nullopt, "one"), first);
  EXPECT_EQ(add_attachment(*restarted, "b.txt", std::nullopt, "two").id, "a2");
}

// Ids are compared letter by letter, so `A1` does not find `a1`. An unknown id gives an empty
// result, not an error.
TEST(AttachmentLookup, FindsTheExactIdOnly) {
  StateHome home;
  auto stored = add_attachment(*home.state, "x.txt", std::nullopt, "bytes");
  EXPECT_EQ(attachment_by_id(*home.state, "a1"), stored);
  EXPECT_EQ(attachment_by_id(*home.state, "A1"), std::nullopt);
  EXPECT_EQ(attachment_by_id(*home.state, "a2"), std::nullopt);
}

TEST(AttachFile, ReadsARegularFileByItsNormalizedPath) {
  StateHome home;
  write_text(home.scratch("docs/report.txt"), "the report");
  // The folder `sub` is never made. Opened as written, the path would fail on it; it works because
  // `..` and `.` are resolved in the text of the path first.
  const std::string path = (home.scratch("docs") / "sub" / ".." / "." / "report.txt").string();
  auto stored = attach_file(*home.state, path);
  EXPECT_EQ(stored.name, "report.txt");
  EXPECT_EQ(stored.mime, "text/plain");
  EXPECT_EQ(stored.size, 10u);
  EXPECT_EQ(read_text(stored.path), "the report");
}

// Covers what could block, never end or fill the memory if it were read like an ordinary file.
TEST(AttachFile, RefusesRelativePathsAndWhatIsNoRegularFile) {
  StateHome home;
  std::filesystem::create_directories(home.scratch("folder"));
  // Opening a pipe for reading normally waits for a writer. None ever comes here, so a plain open
  // would hang the test.
  const auto fifo = home.scratch("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Sparse: as large as the limit allows and one byte more, without writing it.
  const auto large = home.scratch("large.bin");
  {
    std::ofstream out(large);
  }
  std::filesystem::resize_file(large, attachment_size_limit + 1);
  struct Case {
    std::string path;
    std::string message;
  };
  const std::string relative_tail =
      " is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the directory "
      "it runs in";
  // Relative paths are repeated in the message as they were given, not normalized. The limit is 64
  // * 1024 * 1024 = 67108864 bytes, and the large file is over it by a single byte.
  const std::vector<Case> cases = {
      {"report.txt", "report.txt" + relative_tail},
      {"docs/../report.txt", "docs/../report.txt" + relative_tail},
      {home.scratch("missing.txt").string(),
       "reading " + home.scratch("missing.txt").string() + ": No such file or directory"},
      {home.scratch("folder").string(), "reading " + home.scratch("folder").string() + ": Is a directory"},
      {"/dev/zero", "reading /dev/zero: it is no regular file"},
      {fifo.string(), "reading " + fifo.string() + ": it is no regular file"},
      {large.string(), "reading " + large.string() + ": the file has 67108865 bytes, an attachment at most 67108864"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(error_of([&] { attach_file(*home.state, c.path); }), c.message);
  }
  // After all the refusals the store is empty and the folder was never made, so the source file is
  // checked before anything is prepared for it.
  auto store = home.state->lock_store();
  EXPECT_TRUE(store->attachments.empty());
  EXPECT_FALSE(std::filesystem::exists(home.home() / "attachments"));
}

// Each line brings its own newline in front and none follows the last, so the result can be put
// straight after a text, and an empty list adds nothing to it.
TEST(AttachmentExport, OneLinePerAttachment) {
  model::Attachment a;
  a.path = "/home/me/attachments/00-a.png";
  model::Attachment b;
  b.path = "/home/me/attachments/11-b.txt";
  EXPECT_EQ(attachment_export_lines({}), "");
  EXPECT_EQ(attachment_export_lines({a, b}),
            "\n- attached `/home/me/attachments/00-a.png`\n- attached `/home/me/attachments/11-b.txt`");
}

}  // namespace
}  // namespace zenip::server::testing
