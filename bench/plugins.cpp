// The plugin host with a small Python server half of its own (an installed plugin in a
// temporary home; the same script is the reference): `BM_render_warm` renders a new
// block through the running server half (trust, stamp, cache miss, one request and its
// answer) beside `BM_direct_answer`, the same request line written to the same script
// and its answer read back with nothing of ours between; the difference is the host's
// overhead (goal: under 1 ms). `BM_cache_hit` renders an unchanged block again (goal:
// under 50 µs). `BM_cold_start` starts the server half, initializes it and renders one
// block. `BM_change_stamp_10k` takes the change stamp of a 10,000-file plugin folder
// beside `BM_plain_walk_10k`, a plain recursive walk reading each entry's time (goal:
// within 1.2 times).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/process.hpp"
#include "plugin/change_stamp.hpp"
#include "plugin/host.hpp"

namespace {

namespace stdfs = std::filesystem;
using namespace zenip;

constexpr const char* echo_server = R"py(import json, sys
for line in sys.stdin:
    request = json.loads(line)
    source = (request.get("params") or {}).get("source", "")
    result = {} if request["method"] == "initialize" else {"html": "<p>" + source + "</p>", "parts": [{"key": "a", "label": "A"}]}
    sys.stdout.write(json.dumps({"id": request["id"], "result": result}) + "\n")
    sys.stdout.flush()
)py";

struct BenchHome {
  BenchHome() {
    root = stdfs::temp_directory_path() / ("zenip-bench-plugins-" + std::to_string(::getpid()));
    stdfs::create_directories(root / "home" / "plugins" / "echo");
    stdfs::create_directories(root / "book");
    std::ofstream(root / "home" / "plugins" / "echo" / "server.py") << echo_server;
    std::ofstream(root / "home" / "plugins" / "echo" / "zenip-plugin.toml")
        << "id = \"echo\"\nfences = [\"echo\"]\n[server]\ncommand = [\"/usr/bin/python3\", \"server.py\"]\n"
           "[browser]\nmodule = \"main.js\"\n";
    ::setenv("ZENIP_HOME", (root / "home").c_str(), 1);
    make_tree(root / "tree");
  }
  ~BenchHome() {
    std::error_code error;
    stdfs::remove_all(root, error);
  }
  // 10,000 files: 10 folders of 10 folders of 100 files.
  static void make_tree(const stdfs::path& tree) {
    for (int a = 0; a < 10; ++a) {
      for (int b = 0; b < 10; ++b) {
        auto folder = tree / std::to_string(a) / std::to_string(b);
        stdfs::create_directories(folder);
        for (int c = 0; c < 100; ++c) std::ofstream(folder / ("f" + std::to_string(c) + ".txt")) << c;
      }
    }
  }
  stdfs::path root;
};

const BenchHome& home() {
  static const BenchHome made;
  return made;
}

plugin::PluginEntry echo_entry() {
  auto entry = plugin::read_plugin_manifest(home().root / "home" / "plugins" / "echo");
  if (!entry) std::abort();
  return *entry;
}

model::PluginRender render_once(plugin::PluginHost& host, const plugin::PluginEntry& entry, const std::string& source) {
  model::PluginRender block;
  block.plugin = "echo";
  block.lang = "echo";
  block.source = source;
  plugin::render_plugin_block(block, entry, host, {"echo", source, "page", home().root / "book"}, home().root / "book");
  if (block.error) std::abort();
  return block;
}

void BM_render_warm(benchmark::State& state) {
  plugin::PluginHost host(home().root / "home" / "logs", home().root / "home" / "plugins");
  auto entry = echo_entry();
  render_once(host, entry, "warm");
  std::uint64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(render_once(host, entry, "block " + std::to_string(++n)));
}
BENCHMARK(BM_render_warm)->Unit(benchmark::kMicrosecond);

// The same request line to the same script, answered and read back directly.
void BM_direct_answer(benchmark::State& state) {
  process::Command command;
  command.argv = {"/usr/bin/python3", "server.py"};
  command.cwd = home().root / "home" / "plugins" / "echo";
  auto child = process::spawn_conversing(command, std::nullopt);
  std::uint64_t n = 0;
  std::string buffer;
  for (auto _ : state) {
    ++n;
    std::string line = "{\"id\":\"" + std::to_string(n) + "\",\"method\":\"render\",\"params\":{\"lang\":\"echo\","
                       "\"source\":\"block " + std::to_string(n) + "\",\"page\":\"page\",\"root\":\"/b\"}}\n";
    if (::write(child.in.get(), line.data(), line.size()) != ssize_t(line.size())) std::abort();
    while (buffer.find('\n') == std::string::npos) {
      char chunk[8192];
      ssize_t got = ::read(child.out.get(), chunk, sizeof chunk);
      if (got <= 0) std::abort();
      buffer.append(chunk, std::size_t(got));
    }
    buffer.erase(0, buffer.find('\n') + 1);
  }
  child.in.reset();
  process::kill_process_tree(child.pid);
  process::wait_exit_code(child.pid);
}
BENCHMARK(BM_direct_answer)->Unit(benchmark::kMicrosecond);

void BM_cache_hit(benchmark::State& state) {
  plugin::PluginHost host(home().root / "home" / "logs", home().root / "home" / "plugins");
  auto entry = echo_entry();
  render_once(host, entry, "the same block");
  for (auto _ : state) benchmark::DoNotOptimize(render_once(host, entry, "the same block"));
}
BENCHMARK(BM_cache_hit)->Unit(benchmark::kMicrosecond);

void BM_cold_start(benchmark::State& state) {
  auto entry = echo_entry();
  for (auto _ : state) {
    plugin::PluginHost host(home().root / "home" / "logs", home().root / "home" / "plugins");
    benchmark::DoNotOptimize(render_once(host, entry, "cold"));
  }
}
BENCHMARK(BM_cold_start)->Unit(benchmark::kMillisecond);

void BM_change_stamp_10k(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(plugin::change_stamp(home().root / "tree"));
}
BENCHMARK(BM_change_stamp_10k)->Unit(benchmark::kMillisecond);

// The reference: every entry of the same tree visited and its time read.
void BM_plain_walk_10k(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t newest = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(home().root / "tree")) {
      struct stat status {};
      if (::lstat(entry.path().c_str(), &status) == 0 && status.st_mtim.tv_sec > newest) newest = status.st_mtim.tv_sec;
    }
    benchmark::DoNotOptimize(newest);
  }
}
BENCHMARK(BM_plain_walk_10k)->Unit(benchmark::kMillisecond);

}  // namespace
