// Pull request cards and GitHub markdown.
//   BM_PullConcurrent100: 100 `github.pull` of one pull request sent at once on 100
//     connections of a real `zenip server run`, with a stand-in gh that sleeps 200 ms
//     (each iteration a pull request not asked before, so each is a cold fetch):
//     p50/p99 of the round trips in ms and `gh_runs` per iteration (goal: one run,
//     p99 under 250 ms). Reference: BM_GhAlone, one run of the same stand-in.
//   BM_CachePeek: the kept card handed out by the peek pages render with, beside
//     BM_MapLookup, a plain map lookup under a mutex copying the same card out (goal:
//     at most 5 times the reference).
//   BM_ReviewMarkdown100KB: review_markdown of a 100 KB message (goal: under 5 ms),
//     beside BM_ReadCodeMarks100KB, the code-mark reader alone on the same text.
#include <benchmark/benchmark.h>

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "render/code_marks.hpp"
#include "core/process.hpp"
#include "github/pull_card.hpp"
#include "github/review_markdown.hpp"
#include "server/async/runtime.hpp"
#include "server/pull_cards/pull_cache.hpp"
#include "support/server_process.hpp"

namespace {

namespace stdfs = std::filesystem;

const char* const card_answer =
    R"({"data":{"repository":{"pullRequest":{"number":7,"title":"Add the topic","url":"https://github.com/acme/tool/pull/7",)"
    R"("state":"OPEN","isDraft":false,"headRefName":"topic","baseRefName":"main","author":{"login":"octo"},)"
    R"("reviewRequests":{"nodes":[{"requestedReviewer":{"__typename":"Team","name":"core"}}]},)"
    R"("latestOpinionatedReviews":{"nodes":[{"state":"APPROVED","author":{"__typename":"User","login":"mona"}}]},)"
    R"("latestReviews":{"nodes":[]},"headRef":{"target":{"oid":"1111111111111111111111111111111111111111",)"
    R"("statusCheckRollup":{"contexts":{"nodes":[{"__typename":"CheckRun","name":"unit","status":"COMPLETED","conclusion":"SUCCESS"},)"
    R"({"__typename":"CheckRun","name":"lint","status":"COMPLETED","conclusion":"FAILURE"}]}}}},"commits":{"nodes":[]}}}}})";

// A folder with a stand-in gh (sleeping 200 ms, logging each run) and a home whose
// settings turn GitHub on; PATH of this process points at it.
struct GhWorld {
  stdfs::path dir = stdfs::temp_directory_path() / ("zenip-bench-gh-" + std::to_string(::getpid()));
  GhWorld() {
    stdfs::create_directories(dir / "bin");
    stdfs::create_directories(dir / "home");
    std::ofstream(dir / "bin" / "gh") << "#!/bin/sh\necho run >> " << (dir / "runs").string() << "\nsleep 0.2\ncat <<'JSON'\n"
                                      << card_answer << "\nJSON\n";
    stdfs::permissions(dir / "bin" / "gh", stdfs::perms::owner_all);
    std::ofstream(dir / "home" / "config.toml") << "[github]\nenabled = true\n";
    ::setenv("PATH", ((dir / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
    ::setenv("ZENIP_PATH_ONLY", "1", 1);
    ::setenv("ZENIP_HOME", (dir / "home").string().c_str(), 1);
  }
  ~GhWorld() {
    std::error_code error;
    stdfs::remove_all(dir, error);
  }
  std::size_t runs() const {
    std::ifstream in(dir / "runs");
    return static_cast<std::size_t>(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
  }
};

GhWorld& world() {
  static GhWorld made;
  return made;
}

zenip::bench::ServerProcess& server() {
  world();
  static zenip::bench::ServerProcess running([](const stdfs::path& home) {
    std::ofstream(home / "config.toml") << "[github]\nenabled = true\n";
  });
  return running;
}

void BM_GhAlone(benchmark::State& state) {
  world();
  for (auto _ : state) {
    zenip::process::Command command;
    command.argv = {"gh"};
    auto result = zenip::process::run(command);
    benchmark::DoNotOptimize(result.stdout_text);
  }
}
BENCHMARK(BM_GhAlone)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PullConcurrent100(benchmark::State& state) {
  constexpr int askers = 100;
  std::vector<std::unique_ptr<zenip::bench::Connection>> connections;
  for (int i = 0; i < askers; ++i) connections.push_back(std::make_unique<zenip::bench::Connection>(server()));
  std::vector<double> millis;
  const auto runs_before = world().runs();
  int number = 100;
  for (auto _ : state) {
    ++number;
    const std::string request = R"({"id":"1","method":"github.pull","params":{"url":"acme/tool#)" + std::to_string(number) +
                                R"(","max_age_ms":300000}})" "\n";
    std::vector<std::thread> threads;
    std::vector<double> times(askers);
    for (int i = 0; i < askers; ++i) {
      threads.emplace_back([&, i] {
        const auto begin = std::chrono::steady_clock::now();
        connections[static_cast<std::size_t>(i)]->send(request);
        auto line = connections[static_cast<std::size_t>(i)]->read_line();
        if (line.find("\"result\"") == std::string::npos) {
          std::fprintf(stderr, "%s\n", line.c_str());
          std::abort();
        }
        times[static_cast<std::size_t>(i)] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      });
    }
    for (auto& thread : threads) thread.join();
    millis.insert(millis.end(), times.begin(), times.end());
  }
  std::sort(millis.begin(), millis.end());
  state.counters["p50_ms"] = millis[millis.size() / 2];
  state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
  state.counters["gh_runs"] =
      static_cast<double>(world().runs() - runs_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PullConcurrent100)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The benchmark's own cards, and the git choice a server would give their reads.
zenip::server::PullCache& cards() {
  static zenip::server::PullCache cache;
  return cache;
}
zenip::git::GitChoiceCache& git_choice() {
  static zenip::git::GitChoiceCache choices;
  return choices;
}

zenip::server::async::Task<void> fill_cache(zenip::server::async::Runtime& runtime, std::promise<void>& done) {
  // Named, not braced inside the co_await: GCC 12 destroys such a temporary twice.
  zenip::github::PullRef pull{"acme/tool", 7};
  std::vector<stdfs::path> folders;
  co_await zenip::server::fetch_pull_request(cards(), git_choice(), runtime, std::chrono::hours(1), std::move(pull),
                                             std::move(folders));
  done.set_value();
}

void kept_card() {
  static bool filled = [] {
    world();
    zenip::server::async::Runtime runtime(1, 1);
    std::promise<void> done;
    runtime.spawn(fill_cache(runtime, done), "fill the pull cache");
    done.get_future().wait();
    return true;
  }();
  (void)filled;
}

void BM_CachePeek(benchmark::State& state) {
  kept_card();
  const zenip::github::PullRef pull{"acme/tool", 7};
  for (auto _ : state) {
    auto status = zenip::server::cached_pull_status(cards(), git_choice(), std::chrono::hours(1), pull, {});
    if (!status) std::abort();
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_CachePeek);

void BM_MapLookup(benchmark::State& state) {
  auto card = zenip::github::parse_pull_card(zenip::json::parse(card_answer), {"acme/tool", 7});
  std::mutex mutex;
  std::map<std::pair<std::string, std::uint64_t>, zenip::github::PullCard> map;
  for (std::uint64_t n = 1; n <= 64; ++n) map[{"acme/tool", n}] = card;
  const std::pair<std::string, std::uint64_t> key{"acme/tool", 7};
  for (auto _ : state) {
    std::optional<zenip::github::PullCard> copy;
    {
      std::lock_guard lock(mutex);
      copy = map.find(key)->second;
    }
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_MapLookup);

std::string hundred_kb_message() {
  std::string text;
  int n = 0;
  while (text.size() < 100 * 1024) {
    ++n;
    text += "See https://github.com/o/r/pull/" + std::to_string(n) + " and [the notes](docs/notes) by @claude, [1].\n\n";
    text += "```ts diff source=src/a.ts:3-5 marks=4\n keep\nold [-x-]{+y+} end\n```\n\n";
    text += "`inline @code` and ![plan](plan.png) and https://github.com/o/r/blob/main/src/a.ts#L3-L9.\n\n";
  }
  return text;
}

void BM_ReviewMarkdown100KB(benchmark::State& state) {
  const auto text = hundred_kb_message();
  zenip::github::MarkdownContext context;
  context.repo = "o/r";
  context.commit = "C";
  context.branches = {"main"};
  context.reference_places = {"line 4"};
  context.agent_names = {"claude"};
  for (auto _ : state) benchmark::DoNotOptimize(zenip::github::review_markdown(text, context));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReviewMarkdown100KB)->Unit(benchmark::kMillisecond);

void BM_ReadCodeMarks100KB(benchmark::State& state) {
  const auto text = hundred_kb_message();
  for (auto _ : state) benchmark::DoNotOptimize(zenip::render::read_code_marks(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadCodeMarks100KB)->Unit(benchmark::kMillisecond);

}  // namespace
