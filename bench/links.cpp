// Link previews: `link.unfurl` answered from the cache over POST /api/rpc beside
// `status` on the same connection in the same run (goal: at most 1.5 times its time);
// 100 calls at once for one slow link (goal: one lookup); and an endless page body
// (goal: held under the page limit plus 64 KiB).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/links/page_server.hpp"
#include "links/page_fetch.hpp"
#include "server/async/runtime.hpp"
#include "server/http/http_server.hpp"
#include "server/links_feature/link_lookups.hpp"
#include "server/state/server_state.hpp"

namespace {

using namespace zenip;
using zenip::links::testing::http_answer;

std::string slow_page(const std::string& path) {
  // The delay keeps the first lookup open long enough for the other calls to arrive meanwhile.
  // "/slow/0" waits 300 ms, while "/cached" is answered at once.
  if (path.starts_with("/slow")) std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return http_answer(200, "Content-Type: text/plain\r\n", "a page");
}

// The front door and a page server on loopback, once per process. Lookups reach the
// page server through a made-up name; nothing else is allowed.
struct Front {
  Front() {
    home = std::filesystem::temp_directory_path() / ("zenip-bench-links-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("ZENIP_HOME", home.c_str(), 1);
    state = server::new_server_state(home / "state.json");
    listener = std::make_unique<server::http::HttpListener>(runtime, std::uint16_t{0});
    url = "http://127.0.0.1:" + std::to_string(listener->port());
    state->set_server_url(url);
    state->set_local_url(url);
    listener->serve(server::http::build_router(state, runtime));
    // Every host name resolves to loopback, so no real DNS is asked.
    network.resolve = [](const std::string&) { return std::vector{*links::read_ip_address("127.0.0.1")}; };
    // The address is ignored and only the port is compared, so a fetch to any port but the page
    // server's is refused.
    network.allow = [this](const links::IpAddress&, std::uint16_t port) { return port == pages.port(); };
    // The lookups get a pointer to this member, not a copy. It is set before front() first
    // returns, so every client built through front() finds it in place.
    server::links::link_lookups(*state).context.network = &network;
  }
  ~Front() {
    listener->stop();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  std::string page(const std::string& path) const {
    return "http://page.example.test:" + std::to_string(pages.port()) + path;
  }
  std::filesystem::path home;
  server::async::Runtime runtime{4, 8};
  std::shared_ptr<server::ServerState> state;
  std::unique_ptr<server::http::HttpListener> listener;
  std::string url;
  links::testing::PageServer pages{slow_page};
  links::FetchNetwork network;
};

Front& front() {
  static Front instance;
  return instance;
}

// curl may deliver one answer in several pieces, so each is appended. Returning any other count
// than the one received would make curl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One keep-alive connection posting to /api/rpc.
struct RpcClient {
  // curl copies the URL string but keeps plain pointers to the header list and to the answer, so
  // both must live as long as the handle is used, and the object must stay where it is.
  RpcClient() {
    curl_easy_setopt(handle, CURLOPT_URL, (front().url + "/api/rpc").c_str());
    headers = curl_slist_append(headers, "content-type: application/json");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  }
  ~RpcClient() {
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
  }
  // The returned reference is overwritten by the next post. COPYPOSTFIELDS turns the request into
  // a POST and gives curl its own copy of the body.
  const std::string& post(const std::string& body) {
    answer.clear();
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_perform(handle);
    return answer;
  }
  // One handle for all posts lets curl reuse its open connection.
  CURL* handle = curl_easy_init();
  curl_slist* headers = nullptr;
  std::string answer;
};

void BM_StatusOverRpc(benchmark::State& state) {
  RpcClient client;
  for (auto _ : state) benchmark::DoNotOptimize(client.post(R"({"method":"status"})"));
}
BENCHMARK(BM_StatusOverRpc)->UseRealTime();

void BM_CachedUnfurlOverRpc(benchmark::State& state) {
  RpcClient client;
  std::string body = R"({"method":"link.unfurl","params":{"url":")" + front().page("/cached") + R"("}})";
  client.post(body);  // looked up once; every timed call is answered from the cache
  if (client.answer.find("a page") == std::string::npos && client.answer.find("cached") == std::string::npos) {
    state.SkipWithError(("the lookup failed: " + client.answer).c_str());
  }
  for (auto _ : state) benchmark::DoNotOptimize(client.post(body));
}
BENCHMARK(BM_CachedUnfurlOverRpc)->UseRealTime();

void BM_HundredCallsForOneSlowLink(benchmark::State& state) {
  std::size_t round = 0;
  double lookups = 0;
  for (auto _ : state) {
    // A new path each round keeps the previous round's cached answer from serving this one.
    std::string path = "/slow/" + std::to_string(round++);
    std::string body = R"({"method":"link.unfurl","params":{"url":")" + front().page(path) + R"("}})";
    auto before = front().pages.paths().size();
    std::vector<std::thread> callers;
    // Each caller has its own client and so its own connection. Capturing the body by reference
    // holds because all callers are joined within the round.
    for (int i = 0; i < 100; ++i) callers.emplace_back([&] { RpcClient().post(body); });
    for (auto& caller : callers) caller.join();
    // The growth of the page server's path list is the number of lookups made. One shared lookup
    // in each of 3 rounds gives 3 / 3 = 1 in the counter, and no sharing would give 100.
    lookups += double(front().pages.paths().size() - before);
  }
  state.counters["lookups_per_100_calls"] = lookups / double(state.iterations());
}
BENCHMARK(BM_HundredCallsForOneSlowLink)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EndlessBody(benchmark::State& state) {
  // Starts the servers here so that their startup does not fall into the first timed round.
  front();
  std::size_t held = 0;
  for (auto _ : state) {
    // Calls the fetch directly, without the RPC route or the cache, so that the body it holds can
    // be inspected.
    auto page = links::fetch_link_preview(front().page("/endless"), links::page_limit, front().network);
    if (!page) {
      state.SkipWithError(page.error().c_str());
      break;
    }
    // Capacity rather than size, because it shows the memory the string has reserved; the largest
    // round counts.
    held = std::max(held, page->body.capacity());
  }
  state.counters["body_bytes_held"] = double(held);
  // Reported beside the held bytes for comparison; going over it does not fail the run.
  state.counters["limit_plus_64KiB"] = double(links::page_limit + 65536);
}
BENCHMARK(BM_EndlessBody)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
