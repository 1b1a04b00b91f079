// The request runner beside a bare libcurl GET of the same loopback URL, in one run:
// `BM_send_get` (a whole `http.send` of a loopback GET: parse, environments, transfer,
// store, announce) beside `BM_bare_curl_get`; `BM_send_with_scripts`, the same request
// with a script before and one after it; `BM_send_60mb` beside `BM_bare_curl_60mb`, a
// 60 MB answer (the runner keeps 50 MiB of it), bytes per second and `rss_growth_mib`,
// how much the process's resident memory grew during the send; `BM_script_memory_hog`,
// a script that allocates without end, with `peak_mib`, the process's peak resident
// size (VmHWM) afterwards, and the script's failure as its label.
//
// A script before the request stands under the request's `###` line: the reader takes
// a script line only once a request has begun, and one above every request is dropped.
// Each case fails when what it times did not happen (a script that did not run).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/support/http_target.hpp"
#include "requests/runner_store.hpp"
#include "requests/script_process.hpp"
#include "requests/send.hpp"

namespace {

using zenip::testing::HttpTarget;
using zenip::testing::TargetReply;
using zenip::testing::TargetRequest;

long status_kib(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return 0;
}

long resident_kib() { return status_kib("VmRSS:"); }

struct Fixture {
  HttpTarget target;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zenip-bench-http-" + std::to_string(::getpid()));
  zenip::requests::HttpStore store{dir / "http"};
  Fixture() {
    target.route("/small", [](const TargetRequest&) {
      return TargetReply{200, {{"Content-Type", "application/json"}}, R"({"ok":true,"token":"t"})"};
    });
    target.route("/big", [](const TargetRequest&) {
      return TargetReply{200, {{"Content-Type", "application/octet-stream"}}, std::string(1 << 20, 'b'), 60};
    });
    std::filesystem::create_directories(dir / "book");
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  zenip::model::http::Exchange send(const std::string& source) {
    zenip::requests::SendPlace place{dir / "book", dir / "book", "bench.http", std::nullopt};
    zenip::requests::SendOrder order;
    order.source = source;
    order.request = "1";
    return zenip::requests::send_http_request(store, place, order, {[](const auto&) {}, [](const auto&) {}, {}});
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void* total) {
  *static_cast<std::size_t*>(total) += size * count;
  return size * count;
}

void bare_get(benchmark::State& state, const std::string& url) {
  CURL* curl = curl_easy_init();
  std::size_t bytes = 0;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &bytes);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  for (auto _ : state) {
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("the bare GET failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  curl_easy_cleanup(curl);
}

void BM_send_get(benchmark::State& state) {
  const std::string source = "GET " + fixture().target.url("/small") + "\n";
  for (auto _ : state) {
    auto exchange = fixture().send(source);
    if (!exchange.response) state.SkipWithError("the send failed");
  }
}
BENCHMARK(BM_send_get)->Unit(benchmark::kMillisecond);

void BM_bare_curl_get(benchmark::State& state) { bare_get(state, fixture().target.url("/small")); }
BENCHMARK(BM_bare_curl_get)->Unit(benchmark::kMillisecond);

void BM_send_with_scripts(benchmark::State& state) {
  // The script before sets the variable the URL names: the request goes out with it only
  // when that script ran; the script after sets a global and passes a test.
  const std::string source = "### With scripts\n< {% request.variables.set('x', 'one'); %}\nGET " +
                             fixture().target.url("/small") +
                             "?x={{x}}\n\n> {% client.global.set('token', response.body.token); "
                             "client.test('ok', () => response.status === 200); %}\n";
  for (auto _ : state) {
    auto exchange = fixture().send(source);
    if (!exchange.script_errors.empty()) {
      state.SkipWithError(exchange.script_errors.front().c_str());
      break;
    }
    if (!exchange.response || exchange.sent.url.find("x=one") == std::string::npos) {
      state.SkipWithError("the script before the request did not run");
      break;
    }
    const bool passed = exchange.tests.size() == 1 && exchange.tests.front().ok;
    if (!passed || std::find(exchange.set.begin(), exchange.set.end(), "token") == exchange.set.end()) {
      state.SkipWithError("the script after the request did not run");
      break;
    }
  }
}
BENCHMARK(BM_send_with_scripts)->Unit(benchmark::kMillisecond);

void BM_script_memory_hog(benchmark::State& state) {
  const std::string source =
      "### Memory hog\n< {% var b = []; while (true) b.push(new Uint8Array(1 << 24).fill(1)); %}\nGET " +
      fixture().target.url("/small") + "\n";
  const std::string expected = "before the request: " + std::string(zenip::requests::script_memory_text);
  std::string failure;
  for (auto _ : state) {
    auto exchange = fixture().send(source);
    if (exchange.script_errors.empty()) {
      state.SkipWithError("the endless allocation did not fail");
      break;
    }
    failure = exchange.script_errors.front();
    if (failure != expected) {
      state.SkipWithError(("the endless allocation failed otherwise: " + failure).c_str());
      break;
    }
  }
  state.SetLabel(failure);
  state.counters["peak_mib"] = static_cast<double>(status_kib("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_script_memory_hog)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_send_60mb(benchmark::State& state) {
  const std::string source = "GET " + fixture().target.url("/big") + "\n";
  long growth = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const long before = resident_kib();
    auto exchange = fixture().send(source);
    growth = std::max(growth, resident_kib() - before);
    if (!exchange.response || !exchange.response->truncated) state.SkipWithError("the 60 MB send failed");
    bytes += 52'428'800;
  }
  state.SetBytesProcessed(bytes);
  state.counters["rss_growth_mib"] = static_cast<double>(growth) / 1024.0;
}
BENCHMARK(BM_send_60mb)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_bare_curl_60mb(benchmark::State& state) { bare_get(state, fixture().target.url("/big")); }
BENCHMARK(BM_bare_curl_60mb)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

// The request scripts come back to this program, in a process of their own.
int main(int argc, char** argv) {
  zenip::requests::serve_script_process(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
