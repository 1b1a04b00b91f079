// Review diffs by the git program and by the built-in reader on the same branch: an
// addition, a deletion, an edit, a rename, a mode change, a symbolic link, a binary
// file, a file of 5001 lines and a generated file. Apart from the differences the two
// producers keep on purpose (file order, section text) the records must be equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/json.hpp"
#include "core/process.hpp"
#include "core/record.hpp"
#include "git/fixture.hpp"
#include "git/review_diff.hpp"

namespace zenip::testing {
namespace {

namespace stdfs = std::filesystem;
using git::ReviewFile;

// Each line ends in LF, including the last, and a count of zero gives an empty text.
std::string numbered_lines(int count, const std::string& word) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += word + " " + std::to_string(i) + "\n";
  return text;
}

const std::string edited_before =
    "fn first() {\n    let a = 1;\n    let b = 2;\n    let c = 3;\n    a + b + c\n}\n\n"
    "fn second() {\n    let d = 4;\n    let e = 5;\n    let f = 6;\n    d * e * f\n}\n";
const std::string edited_after =
    "fn first() {\n    let a = 1;\n    let b = 2;\n    let c = 3;\n    a + b + c\n}\n\n"
    "fn second() {\n    let d = 4;\n    let e = 50;\n    let f = 6;\n    d * e * f\n}\n";

// A repository whose branch `review` changes every kind of file against main.
struct ReviewRepository {
  // Declared first because `env` and `repo` are built from it; members are destroyed in reverse
  // order, so the folder outlives them.
  TempDir dir;
  GitEnvironment env{dir / "home"};
  stdfs::path repo = dir / "review-repo";
  // Commits the base on `main`, commits every change on `review`, and ends with `main` checked
  // out.
  ReviewRepository() {
    stdfs::create_directories(repo);
    sh(repo, "git init -q -b main");
    write_text(repo / ".gitattributes", "gen/* linguist-generated\n");
    write_text(repo / "edit.rs", edited_before);
    write_text(repo / "gone.txt", "one\ntwo\n");
    write_text(repo / "moved-from.txt", numbered_lines(20, "stay"));
    write_text(repo / "tool.sh", "echo hi\n");
    write_text(repo / "linked.txt", "a\nb\nc\n");
    write_text(repo / "gen/out.js", "old();\n");
    sh(repo, "git add -A");
    commit_at(repo, 1, "base");
    sh(repo, "git checkout -q -b review");
    write_text(repo / "added.md", "# New\n\ntext\n");
    stdfs::remove(repo / "gone.txt");
    write_text(repo / "edit.rs", edited_after);
    sh(repo, "git mv moved-from.txt moved-to.txt");
    // The bit is set both on disk and in the index. `git add -A` below would otherwise take the
    // mode from disk, or not notice it where `core.fileMode` is off.
    sh(repo, "chmod +x tool.sh && git update-index --chmod=+x tool.sh");
    // The file must go first, since `create_symlink` fails on a path that exists.
    stdfs::remove(repo / "linked.txt");
    stdfs::create_symlink("edit.rs", repo / "linked.txt");
    stdfs::create_symlink("added.md", repo / "link.md");
    // The explicit length keeps the NUL and the bytes after it; the NUL is what makes git treat
    // the file as binary.
    write_text(repo / "image.bin", std::string("PNG\0\x01\x02", 6));
    write_text(repo / "long.txt", numbered_lines(5001, "line"));
    write_text(repo / "gen/out.js", "fresh();\n");
    sh(repo, "git add -A");
    commit_at(repo, 2, "review");
    sh(repo, "git checkout -q main");
  }
};

// Turns the records into text, so one comparison covers all recorded fields and a failure prints
// both sides readably.
std::string as_json(const std::vector<ReviewFile>& files) {
  json::array out;
  for (const auto& file : files) out.push_back(record::to_value(file));
  return json::to_pretty(out);
}

// Works on its own copy, because the tests still check the order and the section text of the
// originals afterwards. Only those two differences are levelled out; any other one must fail the
// comparison.
std::vector<ReviewFile> comparable(std::vector<ReviewFile> files) {
  std::stable_sort(files.begin(), files.end(), [](const ReviewFile& a, const ReviewFile& b) { return a.path < b.path; });
  for (auto& file : files) {
    for (auto& hunk : file.hunks) hunk.section.clear();
  }
  return files;
}

// Returns a reference into `files`, so the vector must outlive its use. A missing path throws,
// which fails the test with the name instead of reading a wrong record.
const ReviewFile& named(const std::vector<ReviewFile>& files, const std::string& path) {
  for (const auto& file : files) {
    if (file.path == path) return file;
  }
  throw Error("no file " + path);
}

TEST(ReviewDiff, BothProducersAgreeOnEveryKindOfChange) {
  ReviewRepository r;
  auto by_git = git::git_review_diff(r.repo, system_git(), {"main", "review"});
  auto by_reader = git::builtin_review_diff(test_repositories().get(), r.repo, {"main", "review"});
  EXPECT_EQ(as_json(comparable(by_git)),
            as_json(comparable(by_reader)));
  std::vector<std::string> paths;
  for (const auto& file : by_reader) paths.push_back(file.path);
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
  // Five files are edited in place or removed, four are added and one is renamed. A rename read as
  // a deletion and an addition would make eleven.
  EXPECT_EQ(paths.size(), 10u);

  const auto& long_file = named(by_reader, "long.txt");
  EXPECT_TRUE(long_file.large);
  // A large file still reports its count of added lines; only its hunks are left out.
  EXPECT_EQ(long_file.add, 5001u);
  EXPECT_TRUE(long_file.hunks.empty());
  EXPECT_TRUE(named(by_reader, "image.bin").binary);
  EXPECT_TRUE(named(by_reader, "gen/out.js").generated);
  EXPECT_FALSE(named(by_reader, "edit.rs").generated);
  const auto& moved = named(by_reader, "moved-to.txt");
  EXPECT_EQ(moved.status, "R");
  EXPECT_EQ(moved.old_path, "moved-from.txt");
  EXPECT_TRUE(moved.hunks.empty());
  const auto& tool = named(by_reader, "tool.sh");
  EXPECT_EQ(tool.status, "M");
  // Only the mode changed, so the file is listed as modified but has no rows to show.
  EXPECT_TRUE(tool.hunks.empty());
  // A symbolic link in place of a file of three lines: one joined hunk.
  const auto& linked = named(by_reader, "linked.txt");
  EXPECT_EQ(linked.status, "T");
  ASSERT_EQ(linked.hunks.size(), 1u);
  EXPECT_EQ(linked.hunks[0].old_start, 1u);
  EXPECT_EQ(linked.hunks[0].new_start, 1u);
  // Three removed lines, a, b and c, and then one added line: the content of a link is the path it
  // points to.
  ASSERT_EQ(linked.hunks[0].rows.size(), 4u);
  EXPECT_EQ(linked.hunks[0].rows[3].text, "edit.rs");
  const auto& edit = named(by_reader, "edit.rs");
  ASSERT_EQ(edit.hunks.size(), 1u);
  EXPECT_EQ(edit.hunks[0].old_start, 7u);
  EXPECT_EQ(edit.hunks[0].section, "fn first() {");  // the nearest declaration above the hunk
  EXPECT_EQ(named(by_git, "edit.rs").hunks[0].section, "fn first() {");
}

// A single revision is compared with the files on disk. The three results are the edited
// `edit.rs`, the added `staged.txt` and `added.md`, whose removal was never staged. `link.md` now
// points to nothing but is not listed, because its own target text is unchanged.
TEST(ReviewDiff, TheWorkingTreeAgainstACommitAgrees) {
  ReviewRepository r;
  sh(r.repo, "git checkout -q review");
  write_text(r.repo / "edit.rs", edited_before);
  write_text(r.repo / "staged.txt", "staged\n");
  sh(r.repo, "git add staged.txt");
  stdfs::remove(r.repo / "added.md");
  write_text(r.repo / "untracked.txt", "not shown\n");
  auto by_git = git::git_review_diff(r.repo, system_git(), {"HEAD"});
  auto by_reader = git::builtin_review_diff(test_repositories().get(), r.repo, {"HEAD"});
  EXPECT_EQ(as_json(comparable(by_git)),
            as_json(comparable(by_reader)));
  EXPECT_EQ(by_reader.size(), 3u);
}

TEST(ReviewDiff, EdgesOfTheProducers) {
  ReviewRepository r;
  EXPECT_TRUE(git::builtin_review_diff(test_repositories().get(), r.repo, {"main", "main"}).empty());
  auto before = process::started_children();
  EXPECT_TRUE(git::git_review_diff(r.repo, system_git(), {"main", "main"}).empty());
  EXPECT_EQ(process::started_children(), before + 1);  // no second run without files
  EXPECT_EQ(message_of([&] {
              git::builtin_review_diff(test_repositories().get(), r.repo, {"main", "review", "main"});
            }),
            "a diff is of one commit with the worktree, or of two commits");
  EXPECT_EQ(message_of([&] {
              git::builtin_review_diff(test_repositories().get(), r.repo, {"nope", "main"});
            }),
            "git does not know nope");
  // Counted anew, because the diff of `main` with itself started a process. Neither of the next
  // two calls may start one: the names are refused first.
  before = process::started_children();
  EXPECT_EQ(message_of([&] { git::git_review_diff(r.repo, system_git(), {"--output=/tmp/x", "main"}); }),
            "--output=/tmp/x is no commit");
  EXPECT_EQ(message_of([&] { git::review_diff(builtin_choice(), r.repo, {"-x"}); }), "-x is no commit");
  EXPECT_EQ(process::started_children(), before);
}

TEST(ReviewDiff, ChangeRangesGroupIntoHunksWithThreeLinesOfContext) {
  auto numbered = [](int from, int to, int changed_a, int changed_b) {
    std::string text;
    for (int i = from; i <= to; ++i) {
      text += (i == changed_a || i == changed_b ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    return text;
  };
  // Line numbers start at 1, so the two zeros mean that no line is changed.
  std::string old_text = numbered(1, 30, 0, 0);
  for (auto [gap, hunks] : {std::pair{6, 1u}, std::pair{7, 2u}}) {
    ReviewFile file;
    file.path = "a.txt";
    git::diff_texts(file, old_text, numbered(1, 30, 10, 10 + gap + 1));
    EXPECT_EQ(file.hunks.size(), hunks) << gap;
    EXPECT_EQ(file.hunks[0].old_start, 7u);
    EXPECT_EQ(file.hunks[0].rows.front().text, "line 7");
    EXPECT_EQ(file.add, 2u);
    EXPECT_EQ(file.del, 2u);
  }
}

// The change ranges describe a correct line diff: applying them to the old lines gives
// the new ones, for random texts of a few repeating lines (with and without a last LF).
TEST(ReviewDiff, ChangeRangesRebuildTheNewText) {
  std::mt19937 random(11);
  // Zero to eleven lines of only four different letters, so equal lines repeat often and can be
  // matched in several ways. About a third of the texts that aren't empty lose their last LF.
  auto random_text = [&] {
    std::vector<std::string> lines;
    for (int i = int(random() % 12); i > 0; --i) lines.push_back(std::string(1, char('a' + random() % 4)) + "\n");
    if (!lines.empty() && random() % 3 == 0) lines.back().pop_back();
    std::string text;
    for (const auto& line : lines) text += line;
    return text;
  };
  // Keeps the LF on each line, so joining the lines gives back the exact text, and a last line
  // without LF differs from the same line with one.
  auto split = [](const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
      auto end = text.find('\n', at);
      std::size_t next = end == std::string::npos ? text.size() : end + 1;
      lines.push_back(text.substr(at, next - at));
      at = next;
    }
    return lines;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string old_text = random_text();
    std::string new_text = random_text();
    auto old_lines = split(old_text);
    auto new_lines = split(new_text);
    std::string rebuilt;
    std::size_t old_at = 0;
    // Ranges count from zero and exclude their end. For old lines a, b and new lines a, c, a range
    // of old 1 to 2 and new 1 to 2 copies a, appends c and moves past b. Any correct diff passes,
    // even one that isn't the shortest.
    for (const auto& range : git::change_ranges(old_text, new_text)) {
      // Ranges must come in order and not overlap, or old lines would be copied twice.
      ASSERT_LE(old_at, range.old_start);
      for (; old_at < range.old_start; ++old_at) rebuilt += old_lines[old_at];
      for (std::size_t n = range.new_start; n < range.new_end; ++n) rebuilt += new_lines.at(n);
      old_at = range.old_end;
    }
    for (; old_at < old_lines.size(); ++old_at) rebuilt += old_lines[old_at];
    ASSERT_EQ(rebuilt, new_text) << "old:\n" << old_text << "\nnew:\n" << new_text;
  }
}

TEST(ReviewDiff, ReadingGitsPatch) {
  git::NameStatus entry{"M", "a.c", std::nullopt};
  auto file = git::parse_patch_section(entry,
                                       "diff --git a/a.c b/a.c\n--- a/a.c\n+++ b/a.c\n@@ -0,0 +1 @@\n+x\n"
                                       "\\ No newline at end of file\n@@ -5,2 +6,3 @@ int main(void)  \n ctx\n-old\n+new\n\n");
  // `+1` without a count means one line. The section of the second hunk loses its trailing blanks,
  // and its four rows are ctx, old, new and the empty line after them.
  ASSERT_EQ(file.hunks.size(), 2u);
  EXPECT_EQ(file.hunks[0].old_start, 0u);
  EXPECT_EQ(file.hunks[0].new_start, 1u);
  EXPECT_EQ(file.hunks[0].section, "");
  EXPECT_EQ(file.hunks[0].rows.size(), 1u);  // the marker line is no row
  EXPECT_EQ(file.hunks[1].section, "int main(void)");
  EXPECT_EQ(file.hunks[1].rows.size(), 4u);
  auto binary = git::parse_patch_section(entry, "diff --git a/a b/a\nBinary files a/a and b/a differ\n");
  EXPECT_TRUE(binary.binary);
  // A rename takes two paths and other states take one, so `R087` must consume both `old` and
  // `new` before `M` is read as a state.
  EXPECT_EQ(git::parse_name_status(std::string("R087\0old\0new\0M\0m.txt\0D", 21)).size(), 2u);
  // The fields come in threes of path, attribute and value. The value `false` does not count as
  // generated, and the last group, which breaks off before its value, is ignored.
  EXPECT_EQ(git::read_generated_paths(std::string("a\0linguist-generated\0set\0b\0linguist-generated\0false\0c\0x", 56)),
            (std::vector<std::string>{"a"}));
}

TEST(ReviewDiff, FilesNotTrackedYet) {
  auto empty = git::new_file_review("e.txt", std::string(), 0);
  EXPECT_EQ(empty.status, "A");
  EXPECT_TRUE(empty.hunks.empty());
  auto two = git::new_file_review("t.txt", std::string("a\r\nb\n"), 5);
  ASSERT_EQ(two.hunks.size(), 1u);
  // There is no old side, so the old start is 0 while the new lines count from 1. The CR before
  // the LF is not part of a row's text.
  EXPECT_EQ(two.hunks[0].old_start, 0u);
  EXPECT_EQ(two.hunks[0].new_start, 1u);
  EXPECT_EQ(two.hunks[0].rows[0].text, "a");
  EXPECT_EQ(two.hunks[0].rows[1].new_, 2u);
  // A file without readable text is passed as `nullopt` and is shown as binary.
  EXPECT_TRUE(git::new_file_review("b.bin", std::nullopt, 9).binary);
}

}  // namespace
}  // namespace zenip::testing
