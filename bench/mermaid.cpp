// The Mermaid checker on our engine thread (SpiderMonkey) beside Node running the same
// bundle, in the same run, on the same 100 diagrams: flowcharts, sequence and class
// diagrams, every tenth of them broken.
//
//   BM_zenip_cold_start  a new checker thread up to its first verdict, the bundle's compiled
//                        form kept by an earlier start read back (as every start after the
//                        first of a build)
//   BM_zenip_cold_start_compiling  the same with no kept form: inflate, compile and keep
//                        the bundle, first verdict (the first start of a build)
//   BM_zenip_check       one warm check; counters p50_ms and p95_ms over all checks
//   BM_zenip_check_in_engine  the same checks timed inside the engine thread, as node's
//                        are timed inside node: the engines side by side, without the
//                        hand-over to the thread and back that a caller of the checker waits for
//   BM_node_cold_start   node: start, load the bundle, first verdict (in its own process)
//   BM_node_check        node's warm checks, measured inside node; p50_ms and p95_ms
//   BM_*_check_distinct  the same three, each check's text made its own by a comment
//                        line that numbers it ("%% check N"), so that every check parses
//
// Mermaid keeps its analyses of the last 32 texts it parsed (not of a text it refuses),
// and the 100 diagrams are six texts: after its first check, each of the three that
// parse is answered from that cache in node, and only the broken ones (every tenth
// check) are parsed again. Our checker remembers its verdicts on the last 32 texts,
// refusals too, before the hand-over to its thread. The plain cases time that (what a
// document checked again unchanged costs); the distinct ones time the parse itself.
//
// The warm checks of the two engines take turns in blocks of ten diagrams, so that a
// slow spell of a shared machine falls on both; the distinct checks come after the
// plain ones.
//
// peak_rss_mib is this process's peak resident memory (the checker threads included)
// and, for node, node's own. The node cases are skipped with a message when there is no
// `node` on PATH. The compiled form is kept in a temporary home folder of this run.
// Goals: zenip's warm p50 at most 0.7 times node's; cold start under 1 s and at most 0.8 times node's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/json.hpp>

#include "core/fs.hpp"
#include "core/process.hpp"
#include "format/mermaid/checker.hpp"
#include "js/engine_thread.hpp"

namespace {

namespace stdfs = std::filesystem;
using zenip::format::mermaid::MermaidChecker;

std::vector<std::string> make_diagrams() {
  std::vector<std::string> diagrams;
  for (int i = 0; i < 100; ++i) {
    std::string text;
    switch (i % 3) {
      case 0:
        text = "flowchart TD\n";
        for (int n = 0; n < 12; ++n)
          text += "  N" + std::to_string(n) + "[Step " + std::to_string(n) + "] -->|next| N" + std::to_string(n + 1) + "\n";
        break;
      case 1:
        text = "sequenceDiagram\n  participant Client\n  participant Server\n";
        for (int n = 0; n < 10; ++n) text += "  Client->>Server: request " + std::to_string(n) + "\n  Server-->>Client: reply\n";
        break;
      default:
        text = "classDiagram\n";
        for (int n = 0; n < 6; ++n)
          text += "  class C" + std::to_string(n) + " {\n    +String name\n    +run() void\n  }\n  C" + std::to_string(n) +
                  " <|-- C" + std::to_string(n + 1) + "\n";
        break;
    }
    if (i % 10 == 9) text += "  broken --> ;; ::\n";
    diagrams.push_back(std::move(text));
  }
  return diagrams;
}

const std::vector<std::string>& diagrams() {
  static const auto all = make_diagrams();
  return all;
}

// The text of distinct check `check`: its diagram with a comment line that numbers it.
// The node harness makes the same (distinctText there).
std::string distinct_text(std::size_t check) {
  return diagrams()[check % diagrams().size()] + "%% check " + std::to_string(check) + "\n";
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(index, samples.size() - 1)];
}

void remove_bench_home();

// A home folder of this run's own for the kept compiled form, removed at exit.
const stdfs::path& bench_home() {
  static const stdfs::path home = [] {
    stdfs::path made = stdfs::temp_directory_path() / ("zenip-bench-mermaid-" + std::to_string(::getpid()));
    stdfs::create_directories(made);
    ::setenv("ZENIP_HOME", made.c_str(), 1);
    return made;
  }();
  // Registered once the path is made, so that it runs before the path is destroyed.
  static const bool removed_at_exit = std::atexit(remove_bench_home) == 0;
  (void)removed_at_exit;
  return home;
}

void remove_bench_home() {
  std::error_code ignored;
  stdfs::remove_all(bench_home(), ignored);
}

void forget_compiled_forms() {
  std::error_code ignored;
  stdfs::remove_all(bench_home() / "cache", ignored);
}

void BM_zenip_cold_start(benchmark::State& state) {
  bench_home();
  {
    MermaidChecker first(MermaidChecker::Options{});  // keeps the compiled form, untimed
    first.check(diagrams()[0]);
  }
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    MermaidChecker checker(MermaidChecker::Options{});
    benchmark::DoNotOptimize(checker.check(diagrams()[0]));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_zenip_cold_start)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_zenip_cold_start_compiling(benchmark::State& state) {
  bench_home();
  for (auto _ : state) {
    forget_compiled_forms();
    auto started = std::chrono::steady_clock::now();
    MermaidChecker checker(MermaidChecker::Options{});
    benchmark::DoNotOptimize(checker.check(diagrams()[0]));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["peak_rss_mib"] = peak_rss_mib();
}
BENCHMARK(BM_zenip_cold_start_compiling)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Node's side: the same bundle and diagrams, timed inside node. Node loads the bundle,
// gives its first verdict and says how long that took, then checks the blocks of
// diagrams it is asked for ("FIRST COUNT" a line, "FIRST COUNT distinct" for the
// distinct texts) and answers each with its samples.
const char* const node_harness = R"js(
const fs = require('fs');
const vm = require('vm');
const readline = require('readline');
const [bundlePath, diagramsPath] = process.argv.slice(2);
const started = process.hrtime.bigint();
vm.runInThisContext(fs.readFileSync(bundlePath, 'utf8'), {filename: 'mermaid.js'});
const diagrams = JSON.parse(fs.readFileSync(diagramsPath, 'utf8'));
const distinctText = (check) => diagrams[check % diagrams.length] + '%% check ' + check + '\n';
(async () => {
  await ZenipMermaid.check(diagrams[0]);
  process.stdout.write(JSON.stringify({cold: Number(process.hrtime.bigint() - started) / 1e6}) + '\n');
  for await (const line of readline.createInterface({input: process.stdin})) {
    const [firstText, countText, kind] = line.split(' ');
    const [first, count] = [Number(firstText), Number(countText)];
    const samples = [];
    for (let i = first; i < first + count; i++) {
      const text = kind === 'distinct' ? distinctText(i) : diagrams[i % diagrams.length];
      const t = process.hrtime.bigint();
      await ZenipMermaid.check(text);
      samples.push(Number(process.hrtime.bigint() - t) / 1e6);
    }
    process.stdout.write(JSON.stringify({samples, rss: process.resourceUsage().maxRSS / 1024}) + '\n');
  }
})();
)js";

std::string inflate_bundle() {
  std::string_view packed = zenip::format::mermaid::stored_mermaid_script();
  z_stream stream{};
  inflateInit2(&stream, 16 + MAX_WBITS);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  char buffer[1 << 15];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  return out;
}

// Node running the harness, spoken to a line at a time.
class NodeChecker {
 public:
  explicit NodeChecker(const stdfs::path& folder) {
    std::ofstream(folder / "mermaid.js", std::ios::binary) << inflate_bundle();
    std::ofstream(folder / "harness.cjs", std::ios::binary) << node_harness;
    boost::json::array texts;
    for (const auto& text : diagrams()) texts.emplace_back(text);
    std::ofstream(folder / "diagrams.json", std::ios::binary) << boost::json::serialize(texts);
    zenip::process::Command command;
    command.argv = {"node", (folder / "harness.cjs").string(), (folder / "mermaid.js").string(),
                    (folder / "diagrams.json").string()};
    child_ = zenip::process::spawn_conversing(command, folder / "node.err");
    cold_ms = answer().at("cold").to_number<double>();
  }
  ~NodeChecker() {
    child_.in = {};
    zenip::process::kill_process_tree(child_.pid);
    (void)zenip::process::wait_exit_code(child_.pid);
  }
  NodeChecker(const NodeChecker&) = delete;
  NodeChecker& operator=(const NodeChecker&) = delete;

  void check_block(std::size_t first, std::size_t count, bool distinct, std::vector<double>& samples) {
    zenip::fs::write_all(child_.in.get(),
                         std::to_string(first) + " " + std::to_string(count) + (distinct ? " distinct" : "") + "\n");
    auto reply = answer();
    for (const auto& sample : reply.at("samples").as_array()) samples.push_back(sample.to_number<double>());
    rss_mib = reply.at("rss").to_number<double>();
  }

  double cold_ms = 0;
  double rss_mib = 0;

 private:
  boost::json::object answer() {
    std::size_t end;
    while ((end = pending_.find('\n')) == std::string::npos) {
      char buffer[1 << 14];
      auto got = zenip::fs::read_some(child_.out.get(), buffer, sizeof buffer);
      if (got <= 0) throw std::runtime_error("node ended before it answered");
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
    auto line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return boost::json::parse(line).as_object();
  }

  zenip::process::ConversingChild child_;
  std::string pending_;
};

// The warm checks of both engines, in blocks of ten diagrams taken in turn: a noisy
// machine's slow spells fall on both sides alike.
// The samples of one kind of check (plain or distinct) on each side.
struct CheckSamples {
  std::vector<double> zenip;
  std::vector<double> in_engine;
  std::vector<double> node;
};

struct WarmRun {
  CheckSamples plain;
  CheckSamples distinct;
  bool node_ran = false;
  std::string why_not;
  double node_cold_ms = 0;
  double node_rss_mib = 0;
  double zenip_rss_mib = 0;
};

const WarmRun& warm_run() {
  static const WarmRun run = [] {
    constexpr std::size_t checks = 500, block = 10;
    WarmRun result;
    bench_home();
    MermaidChecker checker(MermaidChecker::Options{});
    checker.check(diagrams()[0]);  // loaded before timing
    auto text_of = [](std::size_t check, bool distinct) {
      return distinct ? distinct_text(check) : diagrams()[check % diagrams().size()];
    };
    auto zenip_block = [&](std::size_t first, bool distinct, std::vector<double>& samples) {
      for (std::size_t i = first; i < first + block; ++i) {
        const std::string text = text_of(i, distinct);
        auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(checker.check(text));
        samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
      }
    };
    stdfs::path folder = stdfs::temp_directory_path() / ("zenip-bench-mermaid-node-" + std::to_string(::getpid()));
    stdfs::create_directories(folder);
    std::optional<NodeChecker> node;
    try {
      node.emplace(folder);
      result.node_ran = true;
      result.node_cold_ms = node->cold_ms;
    } catch (const std::exception& error) {
      result.why_not = std::string("node is not available: ") + error.what();
    }
    // A thread of its own with the checker's script, each check timed inside it.
    zenip::js::EngineThread::Options engine_options;
    engine_options.name = "mermaid-bench";
    engine_options.setup = [](zenip::js::Context& context) {
      return zenip::format::mermaid::load_mermaid_parser(context, zenip::format::mermaid::stored_mermaid_script());
    };
    auto engine = zenip::js::EngineThread::start(std::move(engine_options));
    auto in_engine_block = [&](std::size_t first, bool distinct, std::vector<double>& samples) {
      engine->run([&](zenip::js::Context& context) -> std::optional<std::string> {
        for (std::size_t i = first; i < first + block; ++i) {
          const std::string text = text_of(i, distinct);
          auto started = std::chrono::steady_clock::now();
          benchmark::DoNotOptimize(
              zenip::format::mermaid::invoke_mermaid_check(context, text, started + std::chrono::seconds(20)));
          samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        }
        return std::nullopt;
      });
    };
    engine->run([](zenip::js::Context& context) -> std::optional<std::string> {  // loaded before timing
      (void)zenip::format::mermaid::invoke_mermaid_check(context, diagrams()[0], std::chrono::steady_clock::now() + std::chrono::seconds(20));
      return std::nullopt;
    });
    for (bool distinct : {false, true}) {
      CheckSamples& samples = distinct ? result.distinct : result.plain;
      for (std::size_t first = 0; first < checks; first += block) {
        zenip_block(first, distinct, samples.zenip);
        in_engine_block(first, distinct, samples.in_engine);
        if (node) node->check_block(first, block, distinct, samples.node);
      }
    }
    if (node) result.node_rss_mib = node->rss_mib;
    node.reset();
    result.zenip_rss_mib = peak_rss_mib();
    std::error_code ignored;
    stdfs::remove_all(folder, ignored);
    return result;
  }();
  return run;
}

void report_checks(benchmark::State& state, const std::vector<double>& samples, double rss_mib) {
  std::size_t next = 0;
  for (auto _ : state) state.SetIterationTime(samples[next++ % samples.size()] / 1000.0);
  state.counters["p50_ms"] = percentile(samples, 0.5);
  state.counters["p95_ms"] = percentile(samples, 0.95);
  state.counters["peak_rss_mib"] = rss_mib;
}

void report_zenip_checks(benchmark::State& state, const std::vector<double> CheckSamples::* side, bool distinct) {
  const WarmRun& run = warm_run();
  report_checks(state, (distinct ? run.distinct : run.plain).*side, run.zenip_rss_mib);
}

void BM_zenip_check(benchmark::State& state) { report_zenip_checks(state, &CheckSamples::zenip, false); }
BENCHMARK(BM_zenip_check)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_zenip_check_in_engine(benchmark::State& state) { report_zenip_checks(state, &CheckSamples::in_engine, false); }
BENCHMARK(BM_zenip_check_in_engine)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_node_cold_start(benchmark::State& state) {
  const WarmRun& run = warm_run();
  if (!run.node_ran) {
    state.SkipWithError(run.why_not.c_str());
    return;
  }
  for (auto _ : state) state.SetIterationTime(run.node_cold_ms / 1000.0);
  state.counters["peak_rss_mib"] = run.node_rss_mib;
}
BENCHMARK(BM_node_cold_start)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void report_node_checks(benchmark::State& state, bool distinct) {
  const WarmRun& run = warm_run();
  if (!run.node_ran) {
    state.SkipWithError(run.why_not.c_str());
    return;
  }
  report_checks(state, (distinct ? run.distinct : run.plain).node, run.node_rss_mib);
}

void BM_node_check(benchmark::State& state) { report_node_checks(state, false); }
BENCHMARK(BM_node_check)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_zenip_check_distinct(benchmark::State& state) { report_zenip_checks(state, &CheckSamples::zenip, true); }
BENCHMARK(BM_zenip_check_distinct)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_zenip_check_distinct_in_engine(benchmark::State& state) {
  report_zenip_checks(state, &CheckSamples::in_engine, true);
}
BENCHMARK(BM_zenip_check_distinct_in_engine)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_node_check_distinct(benchmark::State& state) { report_node_checks(state, true); }
BENCHMARK(BM_node_check_distinct)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
