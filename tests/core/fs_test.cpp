/*
 * Tests the file layer against the real system, in a temporary folder and on pipes and socket
 * pairs. File tests write through write_file_atomic or FileReplacement and then look at text,
 * rights and the number of entries, since a leftover temporary would be one more. The descriptor
 * tests cover ownership, whole and single reads and writes, and the error numbers they answer
 * with. The last test is for random_hex and needs no folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <sys/socket.h>

#include <cerrno>
#include <functional>
#include <set>
#include <thread>

#include <filesystem>

#include "core/error.hpp"
#include "core/fnv.hpp"
#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/mapped_file.hpp"
#include "core/random.hpp"
#include "core/text.hpp"

namespace zenip::fs {
namespace {

// Gives each test an empty folder of its own, so that counting its entries means something, and
// removes it with all it holds afterwards, failed test or not.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this has to be an array that can be
    // changed and not a pointer to a literal.
    char pattern[] = "/tmp/zenip-fs-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(FsTest, AFileIsHashedInPiecesAsOneText) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 31));  // several read pieces
  const auto file = root_ / "big";
  write_file_atomic(file, bytes);
  EXPECT_EQ(fnv1a64_of_regular_file(file), text::fnv1a64(bytes));
  write_file_atomic(root_ / "empty", "");
  // With no bytes to mix in, the hash is still its starting value. An empty file is thus told
  // apart from one that can't be hashed, which gives no value.
  EXPECT_EQ(fnv1a64_of_regular_file(root_ / "empty"), text::fnv1a64_basis);
  ASSERT_EQ(::mkfifo((root_ / "fifo").c_str(), 0600), 0);
  EXPECT_FALSE(fnv1a64_of_regular_file(root_ / "fifo"));  // never waits for a writer
  EXPECT_FALSE(fnv1a64_of_regular_file(root_));
  EXPECT_FALSE(fnv1a64_of_regular_file(root_ / "missing"));
}

TEST_F(FsTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
  auto path = root_ / "state.json";
  write_file_atomic(path, "old");
  write_file_atomic(path, "new text", 0600);
  EXPECT_EQ(read_file(path), "new text");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The rights come from the second write and not from the file that had the name before.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The one entry is state.json itself; a temporary left by either write would make it two or
  // more.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1);
}

TEST_F(FsTest, FailuresNameTheOperationAndThePath) {
  auto missing = root_ / "missing";
  struct Case {
    std::function<void()> op;
    std::string message;
  };
  const Case cases[] = {
      {[&] { read_file(missing); }, "reading " + missing.string() + ": No such file or directory"},
      {[&] { write_file_atomic(missing / "x", "a"); },
       "writing " + (missing / "x").string() + ": No such file or directory"},
      {[&] { change_dir(missing); }, "changing into " + missing.string() + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      c.op();
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), c.message);
      // Two links: the operation with its path, and the system's reason. Joined with ": " they
      // make the message above.
      EXPECT_EQ(e.chain().size(), 2u);
    }
  }
}

TEST_F(FsTest, MissingFileIsNothingWhenAllowed) {
  EXPECT_FALSE(read_file_if_exists(root_ / "none"));
  remove_file(root_ / "none");  // no failure
  create_dirs(root_ / "a" / "b");
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "a" / "b"));
}

TEST_F(FsTest, LinksPlantedAtTheTemporaryNamesAreNeverFollowed) {
  auto target = root_ / "state.json";
  auto victim = root_ / "victim";
  write_file_atomic(victim, "keep", 0644);
  // Links at the next names every writer of this process would take, and a dangling one.
  const std::uint64_t next = temporaries_taken();
  // Takes the names ahead of the writers: 40 links from the next number on, more than the three
  // writes below should use up. The eighth points to a file that doesn't exist, which an open that
  // followed the link would create.
  for (std::uint64_t i = 0; i < 40; ++i) {
    auto planted = i == 7 ? root_ / "nowhere" : victim;
    std::filesystem::create_symlink(planted, temporary_sibling(target, next + i));
  }
  for (int round = 0; round < 3; ++round) write_file_atomic(target, "mine " + std::to_string(round), 0600);
  EXPECT_EQ(read_file(target), "mine 2");
  // Writing through a planted link would have put "mine" here.
  EXPECT_EQ(read_file(victim), "keep");
  struct stat st {};
  ASSERT_EQ(::stat(victim.c_str(), &st), 0);
  // The writes ask for 0600, so a change of rights made through a link would show on the victim,
  // which was made with 0644.
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "the link's target keeps its rights";
  EXPECT_FALSE(std::filesystem::exists(root_ / "nowhere"));
  // lstat looks at the target's own entry; stat would follow a link and report a regular file even
  // if a planted link had been moved into place.
  ASSERT_EQ(::lstat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(FsTest, ALinkAtTheTargetIsReplacedNotFollowed) {
  auto victim = root_ / "victim";
  write_file_atomic(victim, "keep");
  std::filesystem::create_symlink(victim, root_ / "state.json");
  write_file_atomic(root_ / "state.json", "mine");
  // The rename replaces the entry, which is the link, so the file it pointed to is never opened.
  EXPECT_EQ(read_file(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(root_ / "state.json"));
}

TEST_F(FsTest, KeepingExistingFilesRefusesATakenName) {
  auto backup = root_ / "state.json.newer";
  EXPECT_FALSE(replace_file(backup, "first", {.keep_existing = true}));
  auto failure = replace_file(backup, "second", {.keep_existing = true});
  ASSERT_TRUE(failure);
  // The new text had been written to its temporary by then; the taken name is noticed only at the
  // last step, which is why the temporary's removal is checked too.
  EXPECT_EQ(failure->step, ReplaceFailure::Step::replacing);
  EXPECT_EQ(failure->error_number, EEXIST);
  EXPECT_EQ(read_file(backup), "first");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_), {}), 1) << "no temporary stays";
}

TEST_F(FsTest, AFileWrittenInPiecesReplacesTheTargetOnlyWhenPutInPlace) {
  const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(root_), {}); };
  // Runs everything with a temporary that has a name and with one that has none, as the result
  // must be the same. The second round starts with the first one's target still there.
  for (const bool unnamed : {false, true}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    const auto target = root_ / "run.log";
    write_file_atomic(target, "old");
    {
      // Going out of scope without put_in_place drops the new text and leaves the target as it
      // was.
      FileReplacement dropped(target, {}, unnamed);
      ASSERT_FALSE(dropped.failure());
      ASSERT_EQ(write_all(dropped.fd(), "never"), 0);
    }
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(entries(), 1) << "a dropped replacement leaves no temporary";

    // Kept open, the descriptor writes on into the file in place.
    FileReplacement fresh(target, {.mode = 0600}, unnamed);
    ASSERT_EQ(write_all(fresh.fd(), "first "), 0);
    EXPECT_EQ(read_file(target), "old");
    // An answer that tests false means success: put_in_place returns the failure, if there is one.
    ASSERT_FALSE(fresh.put_in_place(FileReplacement::After::keep_open));
    // The descriptor's ownership passes to `kept`. It refers to the file and not to a name, so
    // what it writes now lands in the target.
    OwnedFd kept = fresh.take_fd();
    ASSERT_EQ(write_all(kept.get(), "then more"), 0);
    EXPECT_EQ(read_file(target), "first then more");
    EXPECT_EQ(entries(), 1);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Put in place under another name of the folder, replacing what has it.
    FileReplacement body(root_ / "body", {.flush = false}, unnamed);
    ASSERT_EQ(write_all(body.fd(), "a body"), 0);
    // The target given here takes the place of the "body" named at the start. One entry in the
    // folder means that "body" was never left behind.
    ASSERT_FALSE(body.put_in_place(target));
    EXPECT_EQ(read_file(target), "a body");
    EXPECT_EQ(entries(), 1);
    EXPECT_TRUE(body.put_in_place(target)) << "once only";
  }
  // A replacement made without a path has nothing to put in place, so it reports a failure and
  // creates no file.
  FileReplacement none;
  ASSERT_TRUE(none.put_in_place(root_ / "x"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "x"));
}

TEST_F(FsTest, ModeIsExactOrLeftToTheUmask) {
  // The mask 027 takes write from the group and everything from others. 0666 becomes 0640 where
  // the umask applies, while the exact 0644 keeps the read right for others. The umask belongs to
  // the whole process, so it is put back before any check can end the test.
  const mode_t old = ::umask(027);
  write_file_atomic(root_ / "exact", "x", 0644);
  EXPECT_FALSE(replace_file(root_ / "masked", "x", {.mode = 0666, .exact_mode = false}));
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((root_ / "exact").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat((root_ / "masked").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FsTest, AnOwnedDescriptorClosesOnceWhereverItMoves) {
  int raw = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(raw, 0);
  {
    OwnedFd first(raw);
    OwnedFd second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), raw);
    OwnedFd third;
    third = std::move(second);
    EXPECT_EQ(::fcntl(raw, F_GETFD), ::fcntl(third.get(), F_GETFD));
  }
  // fcntl answers -1 for a number that is no longer open. Nothing has been opened since the scope
  // ended that could have been given the same number.
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1) << "closed at the end of its scope";
  OwnedFd released(::open(root_.c_str(), O_RDONLY | O_DIRECTORY));
  // After release the object owns nothing, so the reset below closes nothing and the descriptor
  // stays open for its next owner.
  int kept = released.release();
  released.reset();
  EXPECT_NE(::fcntl(kept, F_GETFD), -1);
  OwnedFd closing(kept);
  EXPECT_EQ(closing.close(), 0);
  EXPECT_EQ(::fcntl(kept, F_GETFD), -1);
}

TEST_F(FsTest, WholeWritesAndReadsThroughAPipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  OwnedFd reader(ends[0]);
  OwnedFd writer(ends[1]);
  // Nobody reads until the write is over, so a text larger than the pipe holds would leave
  // write_all waiting forever.
  std::string sent(40000, 'z');  // within the pipe's buffer
  EXPECT_EQ(write_all(writer.get(), sent), 0);
  // read_all reads to the end of the stream, which a pipe reaches only when its last write end is
  // closed.
  writer.reset();
  std::string got;
  EXPECT_EQ(read_all(reader.get(), got), 0);
  EXPECT_EQ(got, sent);
  EXPECT_EQ(write_all(-1, "x"), EBADF);
}

// A regular file is read whole after what the string held, whatever its size against
// the read's pieces; an empty one adds nothing.
TEST_F(FsTest, AFileIsReadWholeAfterWhatTheStringHeld) {
  // Nothing, a single byte, exactly 65536 and one more, and a size that takes several such pieces.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{65537}, std::size_t{300001}}) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
    const auto file = root_ / ("file-" + std::to_string(size));
    write_file_atomic(file, bytes);
    OwnedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    std::string got = "held:";
    EXPECT_EQ(read_all(fd.get(), got), 0) << size;
    EXPECT_EQ(got, "held:" + bytes) << size;
  }
}

TEST_F(FsTest, AMappedFileShowsTheFileAsWrittenAndItsFailuresNameThePath) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>(i * 7));
  write_file_atomic(root_ / "big", bytes);
  auto mapped = MappedFile::open_if_exists(root_ / "big");
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->bytes(), bytes);
  // A file replaced meanwhile leaves the mapping as it was read.
  write_file_atomic(root_ / "big", "short now");
  // write_file_atomic puts a new file under the name, and the mapping still belongs to the old
  // one.
  EXPECT_EQ(mapped->bytes(), bytes);
  MappedFile moved = std::move(*mapped);
  EXPECT_EQ(moved.bytes(), bytes);

  write_file_atomic(root_ / "empty", "");
  auto empty = MappedFile::open_if_exists(root_ / "empty");
  // mmap refuses a length of zero, so an empty file needs its own handling: it gives a mapping
  // with no bytes, while a missing file gives none.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->bytes().empty());
  EXPECT_FALSE(MappedFile::open_if_exists(root_ / "missing"));
  try {
    MappedFile::open_if_exists(root_);
    ADD_FAILURE() << "a folder was mapped";
  } catch (const Error& error) {
    EXPECT_NE(error.message().find("reading " + root_.string()), std::string::npos) << error.message();
  }
}

// More than a socket buffer holds goes whole while the peer reads; once the peer is
// gone the send fails with EPIPE instead of killing the process with SIGPIPE.
TEST_F(FsTest, SocketSendsGoWholeAndAPeerGoneIsAnError) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  OwnedFd near(ends[0]);
  OwnedFd far(ends[1]);
  const std::string sent(4 << 20, 'q');
  std::string got;
  // 4 MiB don't fit into the socket's buffer, so send_all can finish only while another thread
  // takes the bytes out.
  std::thread reader([&] { read_all(far.get(), got); });
  EXPECT_EQ(send_all(near.get(), sent), 0);
  // Closing this end lets the reader see the end of the stream. It comes before the join, which
  // would otherwise wait forever, and `got` is looked at only after it.
  near.reset();
  reader.join();
  EXPECT_EQ(got, sent);

  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  near.reset(ends[0]);
  far.reset(ends[1]);
  far.reset();
  EXPECT_EQ(send_all(near.get(), "after the peer left"), EPIPE);
  // The single send answers -1 and leaves the reason in errno, whereas send_all returns the error
  // number itself.
  EXPECT_EQ(send_some(near.get(), "x"), -1);
  EXPECT_EQ(errno, EPIPE);
  char byte = 0;
  EXPECT_EQ(read_some(near.get(), &byte, 1), 0) << "the end of the stream";
}

// A full non-blocking pipe answers EAGAIN from one write, for callers that wait with
// their own deadline.
TEST_F(FsTest, OneWriteToAFullNonBlockingPipeSaysTryAgain) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  OwnedFd reader(ends[0]);
  OwnedFd writer(ends[1]);
  const std::string chunk(65536, 'p');
  ssize_t taken = 0;
  // Fills the pipe until it takes no more. A write that was taken only in part is still above zero
  // and goes round again.
  while ((taken = write_some(writer.get(), chunk)) > 0) {
  }
  EXPECT_EQ(taken, -1);
  EXPECT_EQ(errno, EAGAIN);
  // write_all does not wait or try again on a full pipe; it passes EAGAIN on to the caller.
  EXPECT_EQ(write_all(writer.get(), "x"), EAGAIN);
}

TEST_F(FsTest, AReadAtAnOffsetLeavesTheFilePositionAlone) {
  write_file_atomic(root_ / "log", "0123456789");
  OwnedFd file(::open((root_ / "log").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file);
  char buffer[16] = {};
  EXPECT_EQ(read_some_at(file.get(), buffer, 4, 6), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(read_some_at(file.get(), buffer, 4, 10), 0) << "at the end";
  // The descriptor is still at the start after both reads at an offset, so this one gets "01".
  EXPECT_EQ(read_some(file.get(), buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "01");
}

TEST(RandomHex, TwiceTheDigitsAndNeverTheSameTwice) {
  std::set<std::string> seen;
  for (std::size_t bytes : {0u, 1u, 16u, 32u}) {
    std::string hex = random_hex(bytes);
    EXPECT_EQ(hex.size(), bytes * 2);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
    // One byte has only 256 values and may well repeat, so no uniqueness is asked below 16 bytes.
    if (bytes >= 16) {
      EXPECT_TRUE(seen.insert(hex).second) << hex;
    }
  }
  EXPECT_NE(random_hex(32), random_hex(32));
}

}  // namespace
}  // namespace zenip::fs
