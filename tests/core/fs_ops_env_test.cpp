// The file layer's questions and operations (core/fs_ops.hpp) on the Env in use: each
// asks the Env and no one else, so a disk that refuses a call reaches every caller;
// and each answers as std::filesystem does on the same files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/env.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "support/scoped.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// An Env whose calls on paths under one folder all fail with EIO, as a disk that stops
// answering does: questions, listings, changes alike.
class DeadUnder : public Env {
 public:
  // Held as text, because the Env's methods get their paths as C strings and dead() compares the
  // two directly.
  explicit DeadUnder(stdfs::path folder) : folder_(folder.string()) {}

  // The pattern for the methods below: a path under the folder is refused before the system is
  // asked, and any other goes on to the base Env unchanged.
  int open(const char* path, int flags, unsigned mode) noexcept override {
    return dead(path) ? refuse() : Env::open(path, flags, mode);
  }
  int stat(const char* path, struct stat* out) noexcept override { return dead(path) ? refuse() : Env::stat(path, out); }
  int lstat(const char* path, struct stat* out) noexcept override {
    return dead(path) ? refuse() : Env::lstat(path, out);
  }
  int mkdir(const char* path, mode_t mode) noexcept override { return dead(path) ? refuse() : Env::mkdir(path, mode); }
  int rmdir(const char* path) noexcept override { return dead(path) ? refuse() : Env::rmdir(path); }
  int unlink(const char* path) noexcept override { return dead(path) ? refuse() : Env::unlink(path); }
  int rename(const char* from, const char* to) noexcept override {
    // One dead end is enough, as a rename changes the folders of both names.
    return dead(from) || dead(to) ? refuse() : Env::rename(from, to);
  }
  // Only the place where the link is made counts. The target is just text stored in it and may be
  // relative, like "file.md" in the test below.
  int symlink(const char* target, const char* path) noexcept override {
    return dead(path) ? refuse() : Env::symlink(target, path);
  }
  ssize_t readlink(const char* path, char* buffer, std::size_t size) noexcept override {
    return dead(path) ? refuse() : Env::readlink(path, buffer, size);
  }
  // This call and opendir report failure with a null pointer instead of -1, so they can't use
  // refuse().
  char* realpath(const char* path, char* resolved) noexcept override {
    if (!dead(path)) return Env::realpath(path, resolved);
    errno = EIO;
    return nullptr;
  }
  DIR* opendir(const char* path) noexcept override {
    if (!dead(path)) return Env::opendir(path);
    errno = EIO;
    return nullptr;
  }

 private:
  // Compares the beginning of the text and resolves nothing, so a path counts as dead only when it
  // is spelled starting with the folder's own path.
  bool dead(const char* path) const { return std::string_view(path).starts_with(folder_); }
  // Fails the way a system call does, with the reason in errno and -1 as the answer, so the
  // callers' usual error handling runs.
  static int refuse() noexcept {
    errno = EIO;
    return -1;
  }
  std::string folder_;
};

// Everything the calls need exists on the real disk. A function that asked the system directly
// would therefore find its files and come back with some other result than EIO.
TEST(FsOpsOnTheEnv, EachQuestionAndOperationAsksTheEnvInUse) {
  TempDir dir;
  const stdfs::path at = dir.path() / "dead";
  stdfs::create_directories(at / "folder/inner");
  write_text(at / "file.md", "# A page\n");
  write_text(at / "folder/inner/deep.md", "deep\n");
  stdfs::create_symlink("file.md", at / "link");
  // Error codes are equal only if their categories are too, so the operations must report EIO in
  // the generic category.
  const std::error_code io(EIO, std::generic_category());

  // The answer of each call is thrown away; the error code it leaves is what gets judged.
  struct Case {
    std::string call;
    std::function<void(std::error_code&)> run;
  };
  const std::vector<Case> cases = {
      {"exists", [&](std::error_code& e) { fs::exists(at / "file.md", e); }},
      {"is_directory", [&](std::error_code& e) { fs::is_directory(at / "folder", e); }},
      {"is_regular_file", [&](std::error_code& e) { fs::is_regular_file(at / "file.md", e); }},
      {"is_symlink", [&](std::error_code& e) { fs::is_symlink(at / "link", e); }},
      {"status", [&](std::error_code& e) { fs::status(at / "file.md", e); }},
      {"symlink_status", [&](std::error_code& e) { fs::symlink_status(at / "link", e); }},
      {"file_size", [&](std::error_code& e) { fs::file_size(at / "file.md", e); }},
      {"last_write_time", [&](std::error_code& e) { fs::last_write_time(at / "file.md", e); }},
      {"canonical", [&](std::error_code& e) { fs::canonical(at / "link", e); }},
      {"weakly_canonical", [&](std::error_code& e) { fs::weakly_canonical(at / "folder/not-yet", e); }},
      {"read_symlink", [&](std::error_code& e) { fs::read_symlink(at / "link", e); }},
      {"create_directories", [&](std::error_code& e) { fs::create_directories(at / "new/deeper", e); }},
      {"remove a file", [&](std::error_code& e) { fs::remove(at / "file.md", e); }},
      {"remove a folder", [&](std::error_code& e) { fs::remove(at / "folder/inner", e); }},
      {"remove_all", [&](std::error_code& e) { fs::remove_all(at / "folder", e); }},
      {"rename", [&](std::error_code& e) { fs::rename(at / "file.md", at / "moved.md", e); }},
      {"copy_file", [&](std::error_code& e) { fs::copy_file(at / "file.md", at / "copy.md", {}, e); }},
      {"create_symlink", [&](std::error_code& e) { fs::create_symlink("file.md", at / "other-link", e); }},
      {"folder_entries", [&](std::error_code& e) { fs::folder_entries(at / "folder", e); }},
      {"tree_entries", [&](std::error_code& e) { fs::tree_entries(at, {}, e); }},
  };
  DeadUnder disk(at);
  UseEnv in_use(disk);
  for (const auto& [call, run] : cases) {
    // A new code for each case, so that an EIO left by one call can't pass for the error of the
    // next.
    std::error_code error;
    run(error);
    EXPECT_EQ(error, io) << call << " went past the Env: " << error.message();
  }
  // DeadUnder stays in use until the test ends, so the real Env is put over it for the checks that
  // follow.
  UseEnv working(real_env());
  // Nothing was changed past the dead disk.
  EXPECT_EQ(read_text(at / "file.md"), "# A page\n");
  // Stands for both removals, of "folder/inner" and of the whole "folder": either one getting
  // through would have taken this file.
  EXPECT_TRUE(stdfs::exists(at / "folder/inner/deep.md"));
  EXPECT_FALSE(stdfs::exists(at / "new"));
  EXPECT_FALSE(stdfs::exists(at / "moved.md"));
  EXPECT_FALSE(stdfs::exists(at / "copy.md"));
  std::error_code ignored;
  // Asks about the link itself. A question that followed it would answer for its target,
  // "file.md", which does exist.
  EXPECT_FALSE(stdfs::is_symlink(stdfs::symlink_status(at / "other-link", ignored)));
}

// On a working disk each answers as std::filesystem does.
TEST(FsOpsOnTheEnv, AnswersAsTheStandardLibraryDoes) {
  TempDir dir;
  const stdfs::path at = dir.path();
  stdfs::create_directories(at / "folder/inner");
  write_text(at / "file.md", "12345");
  write_text(at / "folder/inner/deep.md", "deep\n");
  write_text(at / "folder/top.md", "top\n");
  stdfs::create_symlink("file.md", at / "link");
  // A link to nothing tells the two questions apart: status follows it and finds no file,
  // symlink_status sees a link.
  stdfs::create_symlink("missing.md", at / "dangling");

  // The last name leads through a regular file as if it were a folder, which the system refuses
  // with another error than a name that is merely missing.
  for (const char* name : {"file.md", "folder", "link", "dangling", "missing", "file.md/below"}) {
    SCOPED_TRACE(name);
    const stdfs::path path = at / name;
    // Both codes are kept through the whole loop and compared after each pair of calls, so a
    // function must set the same error as the library and also clear an earlier one when it
    // succeeds.
    std::error_code ours;
    std::error_code theirs;
    EXPECT_EQ(fs::exists(path, ours), stdfs::exists(path, theirs));
    EXPECT_EQ(ours, theirs);
    // Only the kind of file is compared, not the permissions that the status also carries.
    EXPECT_EQ(fs::status(path, ours).type(), stdfs::status(path, theirs).type());
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(fs::symlink_status(path, ours).type(), stdfs::symlink_status(path, theirs).type());
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(fs::is_directory(path, ours), stdfs::is_directory(path, theirs));
    EXPECT_EQ(ours, theirs);
    // For a folder or a missing name the library answers the largest uintmax_t together with an
    // error, and both have to match.
    EXPECT_EQ(fs::file_size(path, ours), stdfs::file_size(path, theirs));
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(fs::canonical(path, ours), stdfs::canonical(path, theirs));
    EXPECT_EQ(ours, theirs);
    // The added part does not exist under these names, so the existing front is resolved and the
    // rest is appended as it stands.
    EXPECT_EQ(fs::weakly_canonical(path / "more", ours), stdfs::weakly_canonical(path / "more", theirs));
    EXPECT_EQ(ours, theirs);
  }
  EXPECT_EQ(fs::last_write_time(at / "file.md"), stdfs::last_write_time(at / "file.md"));
  EXPECT_EQ(fs::read_symlink(at / "link"), stdfs::read_symlink(at / "link"));

  std::vector<std::string> ours;
  std::error_code error;
  for (const auto& entry : fs::tree_entries(at / "folder", {}, error)) {
    // The slash brings the entry's kind into the comparison: a folder listed as a file would
    // differ.
    ours.push_back(entry.path().lexically_relative(at).string() + (entry.is_directory() ? "/" : ""));
  }
  std::vector<std::string> theirs;
  for (const auto& entry : stdfs::recursive_directory_iterator(at / "folder")) {
    theirs.push_back(entry.path().lexically_relative(at).string() + (entry.is_directory() ? "/" : ""));
  }
  // Neither walk promises an order, so both lists are sorted before they are compared.
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  EXPECT_EQ(ours, theirs);

  // Made, copied, moved and removed as std::filesystem would.
  EXPECT_TRUE(fs::create_directories(at / "a/b/c/"));
  // False means that nothing had to be made, not that something failed: "a/b" is there from the
  // call before.
  EXPECT_FALSE(fs::create_directories(at / "a/b"));
  EXPECT_TRUE(stdfs::is_directory(at / "a/b/c"));
  // "file.md" is a regular file, so no folder can be made below it; the form without an error code
  // throws.
  EXPECT_THROW(fs::create_directories(at / "file.md/x"), stdfs::filesystem_error);
  EXPECT_TRUE(fs::copy_file(at / "file.md", at / "a/copy.md"));
  EXPECT_EQ(read_text(at / "a/copy.md"), "12345");
  // With no option given, a target that exists is an error. With skip_existing it is left alone
  // and the answer is false.
  EXPECT_THROW(fs::copy_file(at / "file.md", at / "a/copy.md"), stdfs::filesystem_error);
  EXPECT_FALSE(fs::copy_file(at / "file.md", at / "a/copy.md", stdfs::copy_options::skip_existing));
  // The source now differs from the earlier copy, so the text read below shows that overwriting
  // really happened.
  write_text(at / "file.md", "changed");
  EXPECT_TRUE(fs::copy_file(at / "file.md", at / "a/copy.md", stdfs::copy_options::overwrite_existing));
  EXPECT_EQ(read_text(at / "a/copy.md"), "changed");
  fs::rename(at / "a/copy.md", at / "a/b/moved.md");
  EXPECT_EQ(read_text(at / "a/b/moved.md"), "changed");
  EXPECT_FALSE(fs::remove(at / "a/not-there"));
  EXPECT_THROW(fs::remove(at / "a"), stdfs::filesystem_error);  // not empty
  // copy.md was renamed to moved.md and so counts once. Folders count as well as files.
  EXPECT_EQ(fs::remove_all(at / "a"), 4u);                      // a, b, c, moved.md
  EXPECT_FALSE(stdfs::exists(at / "a"));
  EXPECT_EQ(fs::remove_all(at / "a"), 0u);
  // Removes the link itself; following it would find nothing to remove and answer false.
  EXPECT_TRUE(fs::remove(at / "dangling"));
  EXPECT_TRUE(stdfs::exists(at / "file.md"));
}

}  // namespace
}  // namespace zenip::testing
