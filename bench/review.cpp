// Reviews, each beside its reference in the same run, on a generated branch of 500
// changed files (300 lines each, 10 changed per file) made once with the real git:
// - BM_review_diff_cold: opening the review with an empty cache (merge base, log,
//   diff, hunk scopes, worktree state), beside BM_git_diff_range, `git diff -U3` of
//   the same range; goal: at most 2 times the reference;
// - BM_review_diff_warm: the same page asked again (answered from the cache, no
//   process started, threads placed); goal: under 1 ms; BM_review_answer_write is
//   the writing of that review as the JSON answer, the transport's part;
// - BM_place_threads_500: 500 references with excerpts placed on the branch, cold
//   (empty line cache: one batch read) and warm; goal: under 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "core/record.hpp"
#include "git/choice.hpp"
#include "review/cache.hpp"
#include "review/open_review.hpp"
#include "review/place_threads.hpp"
#include "support/two_commit_repository.hpp"

namespace {

namespace stdfs = std::filesystem;

constexpr int file_count = 500;
constexpr int lines_per_file = 300;

std::string line_text(int file, int line, bool changed) {
  bool edit = changed && line % 30 == 7;
  return (edit ? "changed " : "line ") + std::to_string(line) + " of file " + std::to_string(file);
}

std::string file_text(int file, bool changed) {
  std::string text;
  for (int line = 0; line < lines_per_file; ++line) text += line_text(file, line, changed) + "\n";
  return text;
}

std::string path_of(int file) { return "dir" + std::to_string(file % 10) + "/file" + std::to_string(file) + ".txt"; }

void write_all(const stdfs::path& repo, bool changed) {
  for (int file = 0; file < file_count; ++file) {
    stdfs::path path = repo / path_of(file);
    stdfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << file_text(file, changed);
  }
}

struct Repository : zenip::bench::TwoCommitRepository {
  Repository() : TwoCommitRepository({.name = "review", .branch = "feature", .write = write_all}) {}
  zenip::review::ReviewPageProperties page() const {
    zenip::review::ReviewPageProperties properties;
    properties.file = repo / "review.md";
    properties.base = "main";
    return properties;
  }
};

Repository& repository() {
  static Repository made;
  return made;
}

// The review reads with the system's git, as a server whose git.mode is "system".
const zenip::git::GitChoice& git_choice() {
  static const auto choice =
      zenip::git::make_git_choice(zenip::git::GitMode::system, zenip::process::find_program("git"));
  return choice;
}

void BM_git_diff_range(benchmark::State& state) {
  auto& r = repository();
  zenip::process::Command command;
  command.argv = {"git", "diff", "-U3", "main..feature"};
  command.cwd = r.repo;
  for (auto _ : state) {
    auto result = zenip::process::run(command);
    benchmark::DoNotOptimize(result.stdout_text.size());
  }
}
BENCHMARK(BM_git_diff_range)->Unit(benchmark::kMillisecond);

void BM_review_diff_cold(benchmark::State& state) {
  auto& r = repository();
  for (auto _ : state) {
    zenip::review::ReviewCache cache;
    auto scope = zenip::review::open_review(cache, git_choice(), {"d1", "review"}, r.page());
    benchmark::DoNotOptimize(scope);
  }
}
BENCHMARK(BM_review_diff_cold)->Unit(benchmark::kMillisecond);

void BM_review_diff_warm(benchmark::State& state) {
  auto& r = repository();
  zenip::review::ReviewCache cache;
  zenip::review::open_review(cache, git_choice(), {"d1", "review"}, r.page());
  auto before = zenip::process::started_children();
  for (auto _ : state) {
    auto scope = zenip::review::open_review(cache, git_choice(), {"d1", "review"}, r.page());
    auto places = zenip::review::place_review_threads(cache, git_choice(), zenip::review::placement_basis(*scope), {});
    benchmark::DoNotOptimize(places);
  }
  state.counters["processes"] = static_cast<double>(zenip::process::started_children() - before);
}
BENCHMARK(BM_review_diff_warm)->Unit(benchmark::kMicrosecond);

// Writing the warm review as the JSON `review.diff` answers (the transport's part).
void BM_review_answer_write(benchmark::State& state) {
  auto& r = repository();
  zenip::review::ReviewCache cache;
  auto scope = zenip::review::open_review(cache, git_choice(), {"d1", "review"}, r.page());
  for (auto _ : state) benchmark::DoNotOptimize(zenip::record::to_value(*scope));
}
BENCHMARK(BM_review_answer_write)->Unit(benchmark::kMillisecond);

std::vector<zenip::review::ThreadReference> references(const Repository& r, const std::string& commit) {
  std::vector<zenip::review::ThreadReference> out;
  for (int file = 0; file < file_count; ++file) {
    zenip::review::ThreadReference reference;
    reference.thread = "c" + std::to_string(file + 1);
    reference.file = r.repo / path_of(file);
    reference.n = 1;
    reference.commit = commit;
    reference.start = 100;  // written two lines off: found by searching
    reference.end = 101;
    reference.excerpt = line_text(file, 97, true) + "\n" + line_text(file, 98, true);
    out.push_back(std::move(reference));
  }
  return out;
}

void BM_place_threads_500(benchmark::State& state) {
  auto& r = repository();
  zenip::review::ReviewCache cache;
  auto scope = zenip::review::open_review(cache, git_choice(), {"d1", "review"}, r.page());
  auto basis = zenip::review::placement_basis(*scope);
  auto refs = references(r, basis.branch);
  const bool cold = state.range(0) == 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      zenip::review::ReviewCache fresh;
      state.ResumeTiming();
      benchmark::DoNotOptimize(zenip::review::place_review_threads(fresh, git_choice(), basis, refs));
    } else {
      benchmark::DoNotOptimize(zenip::review::place_review_threads(cache, git_choice(), basis, refs));
    }
  }
}
BENCHMARK(BM_place_threads_500)->Arg(0)->Arg(1)->ArgNames({"warm"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
