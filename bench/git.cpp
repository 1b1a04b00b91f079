// Git work, each beside its reference in the same run:
// - the review diff of a generated branch (1,000 files, 100,000 changed lines) by the
//   git program (`git diff`) and by the built-in reader (libgit2 plus our hunks);
//   goal: the built-in at most 2 times git's time;
// - the texts of 1,000 files at a commit through one `git cat-file --batch` (and the
//   built-in reader) beside one `git show` per file; goal: at least 10 times faster;
// - `current_git` from 1 and 16 threads; goal: under 1 µs per call.
// The repository is made once in a temporary folder with the real git.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "git/choice.hpp"
#include "git/files_at_commit.hpp"
#include "git/repository_cache.hpp"
#include "git/review_diff.hpp"
#include "git/run.hpp"
#include "support/two_commit_repository.hpp"

namespace {

namespace stdfs = std::filesystem;

constexpr int file_count = 1000;
constexpr int lines_per_file = 300;
constexpr int changed_per_file = 100;  // 1,000 files x 100 = 100,000 changed lines

std::string file_text(int file, bool changed) {
  std::string text;
  for (int line = 0; line < lines_per_file; ++line) {
    bool edit = changed && line % (lines_per_file / changed_per_file) == 1;
    text += (edit ? "changed " : "line ") + std::to_string(line) + " of file " + std::to_string(file) + "\n";
  }
  return text;
}

void write_all(const stdfs::path& repo, bool changed) {
  for (int file = 0; file < file_count; ++file) {
    stdfs::path path = repo / ("dir" + std::to_string(file % 10)) / ("file" + std::to_string(file) + ".txt");
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file_text(file, changed);
  }
}

struct Repository : zenip::bench::TwoCommitRepository {
  stdfs::path git = *zenip::process::find_program("git");
  std::vector<std::string> paths;

  Repository() : TwoCommitRepository({.name = "git", .branch = "branch", .back_to_main = true, .write = write_all}) {
    for (int file = 0; file < file_count; ++file) {
      paths.push_back("dir" + std::to_string(file % 10) + "/file" + std::to_string(file) + ".txt");
    }
  }
};

Repository& repository() {
  static Repository made;
  return made;
}

void BM_ReviewDiffGit(benchmark::State& state) {
  auto& r = repository();
  std::size_t changed = 0;
  for (auto _ : state) {
    auto files = zenip::git::git_review_diff(r.repo, r.git, {"main", "branch"});
    changed = 0;
    for (const auto& file : files) changed += file.add;
    benchmark::DoNotOptimize(files);
  }
  state.counters["files"] = file_count;
  state.counters["changed_lines"] = double(changed);
}
BENCHMARK(BM_ReviewDiffGit)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReviewDiffBuiltin(benchmark::State& state) {
  auto& r = repository();
  // A server's repository cache, as the review page's reads have it.
  zenip::git::RepositoryCache repositories;
  std::size_t changed = 0;
  for (auto _ : state) {
    auto files = zenip::git::builtin_review_diff(&repositories, r.repo, {"main", "branch"});
    changed = 0;
    for (const auto& file : files) changed += file.add;
    benchmark::DoNotOptimize(files);
  }
  state.counters["files"] = file_count;
  state.counters["changed_lines"] = double(changed);
}
BENCHMARK(BM_ReviewDiffBuiltin)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilesAtCommitBatch(benchmark::State& state) {
  auto& r = repository();
  auto choice = zenip::git::make_git_choice(zenip::git::GitMode::system, r.git);
  for (auto _ : state) benchmark::DoNotOptimize(zenip::git::files_at_commit(choice, r.repo, "branch", r.paths));
  state.counters["files"] = file_count;
}
BENCHMARK(BM_FilesAtCommitBatch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilesAtCommitBuiltin(benchmark::State& state) {
  auto& r = repository();
  auto choice = zenip::git::make_git_choice(zenip::git::GitMode::builtin, std::nullopt);
  for (auto _ : state) benchmark::DoNotOptimize(zenip::git::files_at_commit(choice, r.repo, "branch", r.paths));
  state.counters["files"] = file_count;
}
BENCHMARK(BM_FilesAtCommitBuiltin)->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: one `git show` per file.
void BM_FilesAtCommitShowEach(benchmark::State& state) {
  auto& r = repository();
  for (auto _ : state) {
    for (const auto& path : r.paths) {
      benchmark::DoNotOptimize(zenip::git::git_output(r.git, r.repo, {"show", "branch:" + path}));
    }
  }
  state.counters["files"] = file_count;
}
BENCHMARK(BM_FilesAtCommitShowEach)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CurrentGit(benchmark::State& state) {
  repository();
  static zenip::git::GitChoiceCache choices;  // one server's, shared by the threads
  choices.current();
  for (auto _ : state) benchmark::DoNotOptimize(choices.current());
}
BENCHMARK(BM_CurrentGit)->Threads(1)->Threads(16)->UseRealTime();

}  // namespace
