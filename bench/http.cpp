// The front door under load: `status` over POST /api/rpc from 16 keep-alive
// connections, beside a bare Boost.Beast handler answering a fixed body on the same
// machine in the same run (goal: at least half its rate), and the WebSocket fan-out of
// one commit to 100 connected pages (goal: under 5 ms).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server/async/runtime.hpp"
#include "server/http/http_server.hpp"
#include "server/state/commit.hpp"
#include "server/state/saver.hpp"
#include "server/state/server_state.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using namespace zenip::server;

// Both Front's runtime and Bare's thread loop take this number, so changing it moves the two sides
// of the comparison together.
constexpr unsigned server_threads = 4;

// The front door on a temporary home, once per process.
struct Front {
  Front() {
    home = std::filesystem::temp_directory_path() / ("zenip-bench-http-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("ZENIP_HOME", home.c_str(), 1);
    state = new_server_state(home / "state.json");
    // Port 0 lets the kernel choose a free port. The real number is read back from the listener,
    // so the URL can only be built after this line, and it is set on the state before serving
    // starts.
    listener = std::make_unique<http::HttpListener>(runtime, std::uint16_t{0});
    std::string url = "http://127.0.0.1:" + std::to_string(listener->port());
    state->set_server_url(url);
    state->set_local_url(url);
    listener->serve(http::build_router(state, runtime));
    start_store_saver(state, runtime);  // commits wake it instead of saving on the spot
  }
  // Serving stops before the folder under it goes. The error_code overload keeps a failed removal
  // from throwing out of a destructor.
  ~Front() {
    listener->stop();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
  }
  std::filesystem::path home;
  // Declared ahead of the state and the listener because the constructor hands it to both; members
  // die in reverse order, so it also outlives them.
  async::Runtime runtime{server_threads, 2};
  std::shared_ptr<ServerState> state;
  std::unique_ptr<http::HttpListener> listener;
};

// The static is built on the first call. When 16 benchmark threads arrive together, one runs the
// constructor and the others wait for it.
Front& front() {
  static Front instance;
  return instance;
}

// The reference: Beast alone, a fixed JSON body for every request, the same threads.
asio::awaitable<void> bare_session(tcp::socket socket) {
  beast::tcp_stream stream(std::move(socket));
  // Kept outside the loop: a read may take in bytes past the end of one request, and those belong
  // to the next.
  beast::flat_buffer buffer;
  for (;;) {
    bhttp::request<bhttp::string_body> request;
    // as_tuple returns the error as a value, so a client hanging up ends the coroutine quietly
    // instead of throwing.
    auto [error, n] = co_await bhttp::async_read(stream, buffer, request, asio::as_tuple(asio::use_awaitable));
    if (error) co_return;
    bhttp::response<bhttp::string_body> response(bhttp::status::ok, request.version());
    response.set(bhttp::field::content_type, "application/json");
    response.keep_alive(request.keep_alive());
    response.body() = R"({"result":{"version":"0.7.1"}})";
    // Sets Content-Length from the body, so it has to follow the body's assignment. On a
    // kept-alive connection the length tells the client where the answer ends.
    response.prepare_payload();
    auto [werror, m] = co_await bhttp::async_write(stream, response, asio::as_tuple(asio::use_awaitable));
    if (werror) co_return;
  }
}

struct Bare {
  Bare() : acceptor(context, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)) {
    // Spawned before any thread runs the context: run() returns at once when there is no work, and
    // the pending accept is that work.
    asio::co_spawn(acceptor.get_executor(), accept(), asio::detached);
    for (unsigned i = 0; i < server_threads; ++i) threads.emplace_back([this] { context.run(); });
  }
  ~Bare() {
    // The accept loop never runs dry by itself, so stop() is what makes each run() return. The
    // joins must follow, since destroying a joinable std::thread terminates the process.
    context.stop();
    for (auto& t : threads) t.join();
  }
  asio::awaitable<void> accept() {
    for (;;) {
      // Each connection gets a strand of its own, so one session's steps never overlap although
      // several threads run the context.
      auto [error, socket] =
          co_await acceptor.async_accept(asio::make_strand(context), asio::as_tuple(asio::use_awaitable));
      if (error) co_return;
      asio::co_spawn(socket.get_executor(), bare_session(std::move(socket)), asio::detached);
    }
  }
  std::uint16_t port() const { return acceptor.local_endpoint().port(); }
  asio::io_context context;
  tcp::acceptor acceptor;
  std::vector<std::thread> threads;
};

Bare& bare() {
  static Bare instance;
  return instance;
}

// Every benchmark thread calls this with its own context and socket, which is how 16 threads
// become 16 connections. The calls block, so the context is never run, and connecting stays
// outside the timed loop.
void post_status_requests(benchmark::State& state, std::uint16_t port) {
  asio::io_context context;
  beast::tcp_stream stream(context);
  stream.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
  bhttp::request<bhttp::string_body> request(bhttp::verb::post, "/api/rpc", 11);
  request.set(bhttp::field::host, "127.0.0.1:" + std::to_string(port));
  request.set(bhttp::field::content_type, "application/json");
  request.keep_alive(true);
  request.body() = R"({"method":"status"})";
  request.prepare_payload();
  beast::flat_buffer buffer;
  for (auto _ : state) {
    bhttp::write(stream, request);
    bhttp::response<bhttp::string_body> response;
    bhttp::read(stream, buffer, response);
    if (response.result_int() != 200) state.SkipWithError("the answer was not 200");
    benchmark::DoNotOptimize(response.body().data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_rpc_status(benchmark::State& state) { post_status_requests(state, front().listener->port()); }
// Wall-clock time is used because the serving happens on other threads while the client mostly
// waits, which its CPU time would not show.
BENCHMARK(BM_rpc_status)->Threads(16)->UseRealTime();

void BM_bare_beast(benchmark::State& state) { post_status_requests(state, bare().port()); }
BENCHMARK(BM_bare_beast)->Threads(16)->UseRealTime();

// One commit reaches 100 pages: the time from the commit until the last page read it.
void BM_ws_fanout_100(benchmark::State& state) {
  Front& server = front();
  asio::io_context context;
  std::vector<std::unique_ptr<beast::websocket::stream<tcp::socket>>> pages;
  const std::string host = "127.0.0.1:" + std::to_string(server.listener->port());
  for (int i = 0; i < 100; ++i) {
    auto page = std::make_unique<beast::websocket::stream<tcp::socket>>(context);
    page->next_layer().connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), server.listener->port()));
    page->handshake(host, "/api/ws");
    beast::flat_buffer hello;
    // Takes each page's first message before timing starts, so that it is not mistaken for the
    // commit's event.
    page->read(hello);
    pages.push_back(std::move(page));
  }
  beast::flat_buffer buffer;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    // The store parameter is unused: the commit only pushes an event.
    commit_state_events(*server.state, [](Store&, ChangeList& changes) {
      changes.push(std::nullopt, std::string("d1"), zenip::model::PageEdited{"intro", {}});
    });
    // Reading in turn still measures the slowest page, because messages for later pages wait in
    // their sockets. If page 3 gets its event at 2 ms and page 70 at 4 ms, the loop ends shortly
    // after 4 ms.
    for (auto& page : pages) {
      // A read appends to the buffer, so without this it would grow with every page.
      buffer.clear();
      page->read(buffer);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  for (auto& page : pages) {
    beast::error_code ignored;
    page->next_layer().close(ignored);
  }
}
BENCHMARK(BM_ws_fanout_100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
