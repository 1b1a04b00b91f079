// `zenip tour create` and `zenip tour reset` as a person runs them: the real program on
// a temporary home, its repository read back with the real git program.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/process.hpp"
#include "support/scoped.hpp"
#include "tour/tour.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;

// What one run of the program left behind. `code` is -1 when the process gave no exit code.
struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// Each test gets its own temporary home, and the tour is the folder `tour` inside it, so no test
// sees another's repository.
class Tour : public ::testing::Test {
 protected:
  // `env` is applied after ZENIP_HOME is set, so a test can replace that variable or, with an
  // empty optional, take it away.
  Outcome zenip(const std::string& action, std::map<std::string, std::optional<std::string>> env = {}) {
    process::Command command;
    command.argv = {ZENIP_BINARY, "tour", action};
    command.env["ZENIP_HOME"] = home_.path().string();
    for (auto& [name, value] : env) command.env[name] = value;
    command.stdin_mode = process::Stdin::null;
    auto result = process::run(command);
    return {result.exit_code.value_or(-1), result.stdout_text, result.stderr_text};
  }
  // For runs that should succeed: a failing exit code is recorded along with the program's error
  // text, and the output is parsed either way.
  json::value ok(const std::string& action) {
    Outcome run = zenip(action);
    EXPECT_EQ(run.code, 0) << run.err;
    return json::parse(run.out);
  }
  // The system configuration is switched off and HOME points at the temporary folder, so settings
  // in the developer's own `~/.gitconfig` do not change what git prints.
  std::string git(std::vector<std::string> args) {
    process::Command command;
    command.argv = {"git", "-C", tour().string()};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.env["GIT_CONFIG_NOSYSTEM"] = "1";
    command.env["HOME"] = home_.path().string();
    auto result = process::run(command);
    EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
    return result.stdout_text;
  }
  stdfs::path tour() const { return home_.path() / "tour"; }

  TempDir home_;
};

TEST_F(Tour, CreatePrintsWhereTheTourIsAndWritesItOnce) {
  Outcome first = zenip("create");
  ASSERT_EQ(first.code, 0) << first.err;
  const std::string path = tour().string();
  // The output is compared byte for byte, so key order, indentation and the last newline are part
  // of what callers may rely on.
  EXPECT_EQ(first.out, "{\n  \"path\": \"" + path + "\",\n  \"book\": \"" + path + "/book\",\n  \"branch\": \"tour-change\",\n  \"created\": true\n}\n");
  for (std::string_view file : tour::tour_file_paths()) {
    EXPECT_EQ(read_text(tour() / file), *tour::tour_file(file)) << file;
  }
  // A ticked task stays through a second create.
  write_text(tour() / "book" / "04-hello.md", "- [x] Say hello to the guide in a comment\n");
  // The edit above differs from the built-in text, so a create that wrote the files again would
  // show in the next check.
  EXPECT_EQ(ok("create").at("created"), false);
  EXPECT_EQ(read_text(tour() / "book" / "04-hello.md"), "- [x] Say hello to the guide in a comment\n");
}

TEST_F(Tour, TheRepositoryIsCleanWithOneCommitAndABranchChangingOneFile) {
  ok("create");
  EXPECT_EQ(git({"status", "--porcelain"}), "");
  EXPECT_EQ(git({"symbolic-ref", "HEAD"}), "refs/heads/main\n");
  EXPECT_EQ(git({"rev-list", "--count", "main"}), "1\n");
  // `%B` prints the message with its own newline and git log adds another, hence the two at the
  // end.
  EXPECT_EQ(git({"log", "-1", "--format=%an|%s|%B", "main"}), "zenip|The zenip tour|The zenip tour\n\n");
  EXPECT_EQ(git({"log", "-1", "--format=%s", "tour-change"}), "Greet in one more language\n");
  // The branch's parent is the tip of main, which makes two commits in all: the tour and the one
  // change.
  EXPECT_EQ(git({"rev-parse", "tour-change^"}), git({"rev-parse", "main"}));
  EXPECT_EQ(git({"rev-list", "--count", "tour-change"}), "2\n");
  EXPECT_EQ(git({"diff", "--name-only", "main", "tour-change"}), "src/greeting.js\n");
  EXPECT_EQ(git({"show", "tour-change:src/greeting.js"}).size(), 315u);
  // Only the test script is executable, in the repository and in the folder.
  std::string tree = git({"ls-tree", "-r", "main"});
  std::size_t files = 0, executable = 0;
  // ls-tree prints a line for each file, so newlines count files. `++at` steps past each match so
  // that the search goes on.
  for (std::size_t at = 0; (at = tree.find('\n', at)) != std::string::npos; ++at) ++files;
  for (std::size_t at = 0; (at = tree.find("100755", at)) != std::string::npos; ++at) ++executable;
  EXPECT_EQ(files, 23u);
  EXPECT_EQ(executable, 1u);
  EXPECT_NE(tree.find("100755 blob"), std::string::npos);
  EXPECT_NE(tree.find("\ttests/run.sh\n"), tree.npos);
  EXPECT_EQ(tree.find("100755", tree.find("\ttests/run.sh\n") + 1), tree.npos);
  struct stat info {};
  // The mode git recorded says nothing about the file on disk, so its owner's execute bit is
  // checked separately.
  ASSERT_EQ(::stat((tour() / "tests" / "run.sh").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  EXPECT_EQ(git({"fsck", "--no-progress"}), "");
}

TEST_F(Tour, ResetWritesAModifiedTourAnew) {
  ok("create");
  write_text(tour() / "src" / "greeting.js", "broken\n");
  write_text(tour() / "extra.txt", "mine\n");
  // `-a` commits only tracked files, so greeting.js is changed in a commit while extra.txt stays
  // untracked, and reset has to undo both. The identity is given here because the temporary HOME
  // has no git configuration.
  git({"-c", "user.name=x", "-c", "user.email=x@example.invalid", "commit", "-qam", "mine"});
  EXPECT_EQ(ok("reset").at("created"), true);
  EXPECT_EQ(read_text(tour() / "src" / "greeting.js"), *tour::tour_file("src/greeting.js"));
  EXPECT_FALSE(stdfs::exists(tour() / "extra.txt"));
  // One commit again: the history was rebuilt, with nothing added on top of the user's commit.
  EXPECT_EQ(git({"rev-list", "--count", "main"}), "1\n");
  EXPECT_EQ(git({"status", "--porcelain"}), "");
}

// Runs once with no `.git` and once with a `.git` file that leads nowhere. Neither counts as an
// existing tour, so create writes its own files and leaves notes.txt alone.
TEST_F(Tour, AFolderWithoutARepositoryIsWrittenOverKeepingOtherFiles) {
  for (bool git_file : {false, true}) {
    stdfs::remove_all(tour());
    stdfs::create_directories(tour() / "book");
    write_text(tour() / "notes.txt", "kept\n");
    write_text(tour() / "book" / "index.md", "old\n");
    if (git_file) write_text(tour() / ".git", "gitdir: /nowhere\n");
    EXPECT_EQ(ok("create").at("created"), true) << git_file;
    EXPECT_EQ(read_text(tour() / "notes.txt"), "kept\n");
    EXPECT_EQ(read_text(tour() / "book" / "index.md"), *tour::tour_file("book/index.md"));
    EXPECT_EQ(git({"rev-list", "--count", "main"}), "1\n");
  }
}

// A plain file named `book` blocks the folder of that name. After the failure the whole tour
// folder is gone, including what stood there before the run.
TEST_F(Tour, AFailedWriteLeavesNoHalfWrittenTour) {
  stdfs::create_directories(tour());
  write_text(tour() / "book", "a file where the book folder goes\n");
  Outcome run = zenip("create");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("creating " + (tour() / "book").string()), std::string::npos) << run.err;
  EXPECT_FALSE(stdfs::exists(tour()));
}

// Both variables are removed, since HOME alone may be enough to find a place for the tour.
TEST_F(Tour, WithoutAHomeNothingIsWritten) {
  Outcome run = zenip("create", {{"ZENIP_HOME", std::nullopt}, {"HOME", std::nullopt}});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("HOME is not set"), std::string::npos) << run.err;
}

TEST_F(Tour, FilesAreFoundWithEitherSeparator) {
  EXPECT_EQ(tour::tour_file("book\\board\\try-a-view.md"), tour::tour_file("book/board/try-a-view.md"));
  // Without this check the equality above would also hold for two empty results.
  EXPECT_TRUE(tour::tour_file("book/board/try-a-view.md"));
  EXPECT_FALSE(tour::tour_file("book/missing.md"));
  // The same 23 files that the repository test counts in git's tree.
  EXPECT_EQ(tour::tour_file_paths().size(), 23u);
}

}  // namespace
}  // namespace zenip::testing
