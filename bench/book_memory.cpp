// The server's resident memory with a large book open: a real `zenip server run` (the
// build's own program, on a temporary home folder) opens the 10,000-page benchmark book
// (`tools/gen-book.py`, or the folder ZENIP_BENCH_BOOK names, read in place;
// ZENIP_BENCH_PAGES sets another size) the way the pages show it: `document.open`, then
// `document.get` of the whole book and `page.get` of its home page, then a few more
// pages as a reader turns them. The server's VmRSS and VmHWM (from /proc/PID/status)
// are read beside the Markdown bytes of the book's pages, before the book is opened
// (the idle server), right after the last answer (`rss_at_answers_MB`) and once the
// server has settled (`rss_MB`: it gives freed memory back a moment after its work). Goal: the open book's resident memory under 3 times its
// Markdown bytes. `open_ms` is the wall time of the `document.open` that loads the book.
#include <benchmark/benchmark.h>
#include <boost/json.hpp>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "support/bench_book.hpp"
#include "support/server_process.hpp"

namespace {

namespace json = boost::json;
using zenip::bench::Connection;
using zenip::bench::ServerProcess;

// The book of this run: ZENIP_BENCH_BOOK as it is, else a generated one removed at the end.
class MemoryBook {
 public:
  MemoryBook() {
    if (const char* given = std::getenv("ZENIP_BENCH_BOOK")) {
      folder_ = given;
      return;
    }
    const char* pages = std::getenv("ZENIP_BENCH_PAGES");
    made_ = std::filesystem::temp_directory_path() / ("zenip-bench-memory-" + std::to_string(::getpid()));
    const auto failed = zenip::bench::generate_book(made_, pages != nullptr ? std::atoi(pages) : 10000);
    if (!failed.empty()) throw std::runtime_error("could not generate the book: " + failed);
    folder_ = made_;
  }
  ~MemoryBook() {
    std::error_code ignored;
    if (!made_.empty()) std::filesystem::remove_all(made_, ignored);
  }
  MemoryBook(const MemoryBook&) = delete;
  MemoryBook& operator=(const MemoryBook&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

  // The bytes of every Markdown file below the folder.
  std::uint64_t markdown_bytes() const {
    std::uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
      if (entry.is_regular_file() && entry.path().extension() == ".md") bytes += entry.file_size();
    }
    return bytes;
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path made_;
};

// A field of /proc/PID/status in bytes ("VmRSS:   123 kB").
double status_bytes(pid_t pid, std::string_view field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':') {
      return std::stod(line.substr(field.size() + 1)) * 1024.0;
    }
  }
  throw std::runtime_error("no " + std::string(field) + " in the server's status");
}

// The server's VmRSS once it has settled: it gives freed memory back a moment after its
// work, so this is read every 100 ms until it has not dropped for 1.5 s (10 s at most).
double settled_rss(pid_t pid) {
  using clock = std::chrono::steady_clock;
  const auto started = clock::now();
  double lowest = status_bytes(pid, "VmRSS");
  auto last_drop = started;
  while (clock::now() - last_drop < std::chrono::milliseconds(1500) && clock::now() - started < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double now = status_bytes(pid, "VmRSS");
    if (now < lowest - 1e6) last_drop = clock::now();
    lowest = std::min(lowest, now);
  }
  return lowest;
}

// One call and its result; an error answer stops the benchmark.
json::value call(Connection& connection, std::string_view method, const json::object& params) {
  json::object request{{"id", "m"}, {"method", method}, {"params", params}};
  connection.send(json::serialize(request) + "\n");
  json::value answer = json::parse(connection.read_line());
  if (const auto* error = answer.as_object().if_contains("error")) {
    throw std::runtime_error(std::string(method) + " failed: " + json::serialize(*error));
  }
  return answer.as_object().at("result");
}

void BM_open_book_memory(benchmark::State& state) {
  const MemoryBook book;
  const double markdown = static_cast<double>(book.markdown_bytes());
  for (auto _ : state) {
    ServerProcess server;
    Connection connection(server);
    call(connection, "status", {});
    const double idle = status_bytes(server.pid(), "VmRSS");
    call(connection, "session.create", {{"name", "bench"}});
    const auto open_started = std::chrono::steady_clock::now();
    const json::value opened =
        call(connection, "document.open", {{"session", "bench"}, {"path", book.folder().string()}});
    const std::chrono::duration<double, std::milli> open_time = std::chrono::steady_clock::now() - open_started;
    const json::string id = opened.at("id").as_string();
    const double open_rss = status_bytes(server.pid(), "VmRSS");
    const double open_hwm = status_bytes(server.pid(), "VmHWM");
    const json::value document = call(connection, "document.get", {{"target", id}});
    const double get_hwm = status_bytes(server.pid(), "VmHWM");
    call(connection, "page.get", {{"document", id}, {"layers", true}});
    // A reader turns a few pages: every thousandth page of the book's order.
    const json::array& pages = document.at("book").at("pages").as_array();
    for (std::size_t i = 0; i < pages.size(); i += 1000) {
      call(connection, "page.get", {{"document", id}, {"page", pages[i].at("id")}, {"layers", true}});
    }
    call(connection, "status", {});
    const double at_answers = status_bytes(server.pid(), "VmRSS");
    const double rss = settled_rss(server.pid());
    const double hwm = status_bytes(server.pid(), "VmHWM");
    // Of the settled resident memory: the heap and other private memory, and the pages of
    // the program and its libraries the work touched.
    const double anon = status_bytes(server.pid(), "RssAnon");
    const double file = status_bytes(server.pid(), "RssFile");
    state.counters["open_ms"] = open_time.count();
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["markdown_MB"] = markdown / 1e6;
    state.counters["idle_rss_MB"] = idle / 1e6;
    state.counters["open_rss_MB"] = open_rss / 1e6;
    state.counters["open_hwm_MB"] = open_hwm / 1e6;
    state.counters["get_hwm_MB"] = get_hwm / 1e6;
    state.counters["rss_at_answers_MB"] = at_answers / 1e6;
    state.counters["rss_MB"] = rss / 1e6;
    state.counters["hwm_MB"] = hwm / 1e6;
    state.counters["rss_anon_MB"] = anon / 1e6;
    state.counters["rss_file_MB"] = file / 1e6;
    state.counters["rss_per_markdown"] = rss / markdown;
    state.counters["hwm_per_markdown"] = hwm / markdown;
  }
}
BENCHMARK(BM_open_book_memory)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
