// The one place the HTTP server's library is used: the accept loop, HTTP/1.1 on each
// connection, and the WebSocket of the pages' channel. Everything the routes decide
// lives in the library-free files beside it.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <span>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <list>
#include <mutex>
#include <vector>

#include "core/env.hpp"
#include "core/env_setting.hpp"
#include "core/error.hpp"
#include "core/log.hpp"
#include "core/memory_trim.hpp"
#include "core/text.hpp"
#include "server/async/runtime.hpp"
#include "server/http/http_server.hpp"
#include "server/http/page_channel.hpp"
#include "server/http/response_head.hpp"
#include "server/socket/accept_failures.hpp"
#include "server/socket/peer.hpp"

namespace zenip::server::http {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using Stream = beast::tcp_stream;
using Parser = bhttp::request_parser<bhttp::string_body>;

constexpr auto use_nothrow = asio::as_tuple(asio::use_awaitable);
constexpr const char* http_log_target = "zenip::server::http";

// How long a connection may take to send a request's head (and, kept alive, to start
// its next request), and how long each read of its body may wait for a byte:
// ZENIP_HEADER_WAIT_MS, 30 seconds unless set.
std::chrono::milliseconds header_wait() {
  if (auto ms = env_number("ZENIP_HEADER_WAIT_MS"); ms && *ms > 0) return std::chrono::milliseconds(*ms);
  return std::chrono::seconds(30);
}

// How long a page's channel may stay silent, pings included, before it counts as gone:
// ZENIP_CHANNEL_IDLE_MS, 60 seconds unless set. A ping goes out after half of it.
std::chrono::milliseconds channel_idle() {
  if (auto ms = env_number("ZENIP_CHANNEL_IDLE_MS"); ms && *ms > 0) return std::chrono::milliseconds(*ms);
  return std::chrono::seconds(60);
}

websocket::stream_base::timeout channel_timeouts() {
  // seam: timed wait: the network's limit
  websocket::stream_base::timeout timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.idle_timeout = channel_idle();  // seam: timed wait: the network's limit
  timeouts.keep_alive_pings = true;
  return timeouts;
}

// Half the descriptors the process may open go to HTTP connections (within 16 and
// 4096); the rest stay for the local socket, files and children.
std::size_t connection_cap() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 2), 16, 4096);
}

// The open HTTP connections. Past the cap, a new connection closes the one that has
// waited longest for its next request; when none waits, the new one is closed.
class OpenConnections {
 public:
  struct Entry {
    explicit Entry(asio::any_io_executor on) : executor(std::move(on)) {}
    asio::any_io_executor executor;  // the connection's strand
    Stream* stream = nullptr;        // touched on that strand only; none once it is gone or upgraded
    // Waiting for a request's head, and since when: set by the connection without the
    // table's lock (twice a request), read by `add` under it.
    std::atomic<bool> idle{false};
    std::atomic<std::chrono::steady_clock::rep> idle_since{0};
  };

  explicit OpenConnections(std::size_t cap) : cap_(cap) {}

  // Registers `entry`; gives the connection to close to make room, if one must go.
  std::shared_ptr<Entry> add(std::shared_ptr<Entry> entry) {
    std::lock_guard lock(mutex_);
    std::shared_ptr<Entry> victim;
    if (open_.size() >= cap_) {
      auto oldest = open_.end();
      for (auto it = open_.begin(); it != open_.end(); ++it) {
        if ((*it)->idle && (oldest == open_.end() || (*it)->idle_since.load() < (*oldest)->idle_since.load())) {
          oldest = it;
        }
      }
      if (oldest == open_.end()) return entry;
      victim = *oldest;
      victim->idle = false;
      open_.erase(oldest);
    }
    open_.push_back(std::move(entry));
    return victim;
  }
  static void set_idle(Entry& entry, bool idle) {
    if (idle) entry.idle_since.store(clock::steady_now().time_since_epoch().count());
    entry.idle.store(idle);
  }
  void remove(const std::shared_ptr<Entry>& entry) {
    std::lock_guard lock(mutex_);
    open_.remove(entry);
  }
  // The connections that have waited for a request's head since before `cutoff`.
  std::vector<std::shared_ptr<Entry>> idle_since_before(std::chrono::steady_clock::time_point cutoff) {
    const auto limit = cutoff.time_since_epoch().count();
    std::vector<std::shared_ptr<Entry>> overdue;
    std::lock_guard lock(mutex_);
    for (const auto& entry : open_) {
      if (entry->idle && entry->idle_since.load() < limit) overdue.push_back(entry);
    }
    return overdue;
  }

  // Closes a connection from any thread: the close runs on its strand.
  static void close(std::shared_ptr<Entry> entry) {
    asio::post(entry->executor, [entry] {
      if (entry->stream != nullptr) entry->stream->close();
    });
  }

 private:
  std::mutex mutex_;
  std::list<std::shared_ptr<Entry>> open_;
  std::size_t cap_;
};

// The connection's part of the table for as long as it is served.
struct Registration {
  Registration(std::shared_ptr<OpenConnections> table, std::shared_ptr<OpenConnections::Entry> entry)
      : table(std::move(table)), entry(std::move(entry)) {}
  ~Registration() {
    entry->stream = nullptr;
    table->remove(entry);
  }
  std::shared_ptr<OpenConnections> table;
  std::shared_ptr<OpenConnections::Entry> entry;
};

// Whether the peer belongs to the server's own user. Asked on the I/O thread: the
// kernel answers for one connection at once.
bool peer_is_welcome(tcp::socket& socket) {
  beast::error_code error;
  auto peer = socket.remote_endpoint(error);
  if (error) return false;
  auto own = socket.local_endpoint(error);
  return !error && zenip::server::socket::peer_is_own_user(peer.port(), own.port());
}

// The channel never turns permessage-deflate on (Beast leaves it off unless told), so its
// stream is made without the extension's code: the same exchange, less to compile.
using PageStream = websocket::stream<Stream, false>;

class BeastPageSocket final : public PageSocket {
 public:
  explicit BeastPageSocket(Stream stream) : ws_(std::move(stream)) {}
  PageStream& ws() { return ws_; }

  async::Task<std::optional<std::string>> read_text() override {
    for (;;) {
      beast::flat_buffer buffer;
      auto [error, size] = co_await ws_.async_read(buffer, use_nothrow);
      (void)size;
      if (error) co_return std::nullopt;
      if (ws_.got_text()) co_return beast::buffers_to_string(buffer.data());
    }
  }
  async::Task<bool> send_text(std::string text) override {
    ws_.text(true);
    auto [error, size] = co_await ws_.async_write(asio::buffer(text), use_nothrow);
    (void)size;
    co_return !error;
  }
  void close() override {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

 private:
  PageStream ws_;
};

HttpRequest request_head(const Parser& parser, const std::optional<Peer>& peer) {
  const auto& message = parser.get();
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  request.headers.reserve(static_cast<std::size_t>(std::distance(message.begin(), message.end())));
  for (const auto& field : message) {
    request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  request.peer = peer;
  return request;
}

asio::awaitable<bool> write_response(Stream& stream, HttpResponse response, bool head_only, unsigned version,
                                     bool keep_alive) {
  // The head is written as one text and sent with the body in one call: Beast's
  // serializer walks its header table for every piece it sends, which cost about as
  // much as the rest of a small answer.
  const auto reason = bhttp::obsolete_reason(static_cast<bhttp::status>(response.status));
  const std::string head = response_head(response, std::string_view(reason.data(), reason.size()),
                                         {.version = version, .keep_alive = keep_alive,
                                          .content_length = response.body.size()});
  const std::array<asio::const_buffer, 2> pieces{asio::buffer(head), asio::buffer(response.body)};
  const std::span<const asio::const_buffer> sent(pieces.data(), head_only ? 1 : 2);
  auto [error, size] = co_await asio::async_write(stream, sent, use_nothrow);
  (void)size;
  if (response.body.capacity() >= trim_after_answer_bytes) {
    std::string().swap(response.body);
    trim_freed_memory_soon();
  }
  co_return !error;
}

// After an answer sent without reading the request's body: stop sending and drain what
// the client still sends (a few seconds and 128 MiB at most), so that it finishes its
// request and reads the answer instead of failing on a reset connection.
asio::awaitable<void> lingering_close(Stream& stream) {
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  // seam: timed wait: the network's limit
  stream.expires_after(std::chrono::seconds(5));
  std::vector<char> scratch(64 * 1024);
  std::size_t drained = 0;
  while (drained < 128u * 1024 * 1024) {
    auto [error, size] = co_await stream.async_read_some(asio::buffer(scratch), use_nothrow);
    if (error) break;
    drained += size;
  }
  stream.socket().close(ignored);
}

// The body of a small request mostly arrives with its head: it is parsed from what the
// head's read left in the buffer, without another read (which would finish through the
// connection's strand). What is missing still comes by the read that follows.
beast::error_code take_buffered_body(Parser& parser, beast::flat_buffer& buffer) {
  while (!parser.is_done() && buffer.size() > 0) {
    beast::error_code error;
    const std::size_t used = parser.put(buffer.data(), error);
    buffer.consume(used);
    if (error == bhttp::error::need_more) return {};
    if (error) return error;
    if (used == 0) return {};
  }
  return {};
}

// Reads the rest of a request's body; each read must bring something within `wait`
// (the stream closes itself otherwise), so a client that stops sending its body frees
// the connection while a large upload that keeps coming is read to its end.
asio::awaitable<beast::error_code> read_body(Stream& stream, beast::flat_buffer& buffer, Parser& parser,
                                            std::chrono::milliseconds wait) {
  beast::error_code error;
  while (!error && !parser.is_done()) {
    // seam: timed wait: the network's limit
    stream.expires_after(wait);
    auto [read_error, size] = co_await bhttp::async_read_some(stream, buffer, parser, use_nothrow);
    (void)size;
    error = read_error;
  }
  stream.expires_never();
  co_return error;
}

HttpResponse body_refusal(const FrontDoor& door, const RouteChoice& choice, const beast::error_code& error) {
  return door.body_refusal(choice, error == bhttp::error::body_limit, error.message());
}

struct ConnectionContext {
  std::shared_ptr<const FrontDoor> door;
  std::shared_ptr<OpenConnections> open;
  std::chrono::milliseconds wait;  // for a request's head, and for each read of its body
};

// How often the listener looks for connections past their head's deadline: a quarter
// of the wait (within 10 ms and 1 s), so that none waits much longer than it may.
std::chrono::milliseconds sweep_period(std::chrono::milliseconds wait) {
  return std::clamp<std::chrono::milliseconds>(wait / 4, std::chrono::milliseconds(10), std::chrono::seconds(1));
}

asio::awaitable<void> serve_connection(tcp::socket socket, ConnectionContext context) {
  // Other users of this computer are no clients of the server: closed unread.
  if (!peer_is_welcome(socket)) {
    log::debug(http_log_target, "http connection closed: the peer is not this server's user");
    co_return;
  }
  const auto& door = context.door;
  std::optional<Peer> peer;
  {
    beast::error_code error;
    auto endpoint = socket.remote_endpoint(error);
    if (!error) peer = Peer{endpoint.address().to_string(), endpoint.port()};
  }
  Stream stream(std::move(socket));
  auto entry = std::make_shared<OpenConnections::Entry>(stream.get_executor());
  entry->stream = &stream;
  context.open->set_idle(*entry, true);
  Registration registered(context.open, entry);
  if (auto victim = context.open->add(entry)) {
    if (victim == entry) co_return;  // full of busy connections: the newcomer goes
    OpenConnections::close(std::move(victim));
  }
  beast::flat_buffer buffer;
  for (;;) {
    Parser parser;
    parser.header_limit(64 * 1024);
    parser.body_limit(boost::none);  // each route's own limit is set once its head is read
    // The head's deadline is kept by the listener's sweep of idle connections (no
    // timer of this connection's own to arm and cancel at every request).
    context.open->set_idle(*entry, true);
    auto [head_error, head_size] = co_await bhttp::async_read_header(stream, buffer, parser, use_nothrow);
    (void)head_size;
    context.open->set_idle(*entry, false);
    if (head_error) co_return;
    HttpRequest request = request_head(parser, peer);
    const unsigned version = parser.get().version();
    const bool head_only = request.method == "HEAD";
    bool keep_alive = parser.get().keep_alive();

    auto admission = door->admit(request);
    if (admission.answer) {
      // The body stays unread: the connection cannot be used again.
      bool whole = parser.is_done();
      HttpResponse answer = std::move(*admission.answer);
      co_await write_response(stream, std::move(answer), head_only, version, keep_alive && whole);
      if (!whole) co_return co_await lingering_close(stream);
      if (!keep_alive) break;
      continue;
    }
    const std::size_t limit = admission.choice.body_limit;
    if (parser.content_length() && *parser.content_length() > limit) {
      HttpResponse refusal = door->body_refusal(admission.choice, true, {});
      co_await write_response(stream, std::move(refusal), head_only, version, false);
      co_return co_await lingering_close(stream);
    }
    parser.body_limit(limit);
    beast::error_code buffered_error = take_buffered_body(parser, buffer);
    if (buffered_error) {
      HttpResponse refusal = body_refusal(*door, admission.choice, buffered_error);
      co_await write_response(stream, std::move(refusal), head_only, version, false);
      co_return co_await lingering_close(stream);
    }
    if (!parser.is_done()) {
      // A client that waits before it sends its body (curl does for large bodies).
      if (auto expect = request.header("expect"); expect && text::equals_ascii_caseless(*expect, "100-continue")) {
        bhttp::response<bhttp::empty_body> go_on(bhttp::status::continue_, version);
        auto [continue_error, continue_size] = co_await bhttp::async_write(stream, go_on, use_nothrow);
        (void)continue_size;
        if (continue_error) break;
      }
      beast::error_code body_error = co_await read_body(stream, buffer, parser, context.wait);
      if (body_error == beast::error::timeout) co_return;  // the stream closed itself
      if (body_error) {
        HttpResponse refusal = body_refusal(*door, admission.choice, body_error);
        co_await write_response(stream, std::move(refusal), head_only, version, false);
        co_return co_await lingering_close(stream);
      }
    }
    request.body = std::move(parser.get().body());

    HttpResponse response = co_await door->serve(admission.choice, std::move(request));

    if (response.status == 101 && response.upgrade_is_app) {
      bool is_app = *response.upgrade_is_app;
      entry->stream = nullptr;  // the channel owns it now; it counts as busy until it ends
      auto page = std::make_shared<BeastPageSocket>(std::move(stream));
      // A page's channel idles by design: no deadline of the HTTP requests' own, a
      // ping after half the idle time instead, and closed when the peer answers nothing.
      beast::get_lowest_layer(page->ws()).expires_never();
      page->ws().set_option(channel_timeouts());
      auto [accept_error] = co_await page->ws().async_accept(parser.release(), use_nothrow);
      if (accept_error) co_return;
      auto state = door->state_handle();
      co_await serve_events_websocket(std::move(state), peer, is_app, page);
      co_return;
    }
    if (!co_await write_response(stream, std::move(response), head_only, version, keep_alive)) break;
    if (!keep_alive) break;
  }
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace

struct HttpListener::Impl {
  // On a strand: the accept loop and the closing (posted by stop, which runs twice at
  // shutdown: once when serving ends and again from the destructor) run on any of the
  // runtime's threads, and an acceptor must never be touched by two at once.
  Impl(async::Runtime& runtime)
      : runtime(runtime),
        acceptor(asio::make_strand(runtime.context())),
        sweep_tick(acceptor.get_executor()),
        open(std::make_shared<OpenConnections>(connection_cap())) {}
  async::Runtime& runtime;
  tcp::acceptor acceptor;
  asio::steady_timer sweep_tick;  // on the acceptor's strand; cancelled when it closes
  std::shared_ptr<OpenConnections> open;
};

HttpListener::HttpListener(async::Runtime& runtime, std::uint16_t port) : impl_(std::make_shared<Impl>(runtime)) {
  tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  beast::error_code error;
  auto fail = [&] {
    throw Error("binding 127.0.0.1:" + std::to_string(port), Error(error.message()));
  };
  impl_->acceptor.open(endpoint.protocol(), error);
  if (error) fail();
  impl_->acceptor.set_option(asio::socket_base::reuse_address(true), error);
  impl_->acceptor.bind(endpoint, error);
  if (error) fail();
  impl_->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) fail();
}

HttpListener::HttpListener(async::Runtime& runtime, Adopted listener) : impl_(std::make_shared<Impl>(runtime)) {
  beast::error_code error;
  impl_->acceptor.assign(tcp::v4(), listener.fd, error);
  if (error) throw Error("taking over the http listener", Error(error.message()));
}

HttpListener::~HttpListener() { stop(); }

std::uint16_t HttpListener::port() const {
  beast::error_code error;
  return impl_->acceptor.local_endpoint(error).port();
}

void HttpListener::serve(std::shared_ptr<const FrontDoor> door) {
  auto accept_loop = [](std::shared_ptr<Impl> impl, std::shared_ptr<const FrontDoor> door) -> asio::awaitable<void> {
    ConnectionContext context{door, impl->open, header_wait()};
    zenip::server::socket::AcceptFailures failures(http_log_target);
    for (;;) {
      auto [error, socket] = co_await impl->acceptor.async_accept(asio::make_strand(impl->runtime.context()),
                                                                  use_nothrow);
      if (error == asio::error::operation_aborted || !impl->acceptor.is_open()) co_return;
      if (error) {
        // Out of descriptors, most often: wait for connections to close instead of
        // asking again at once (the listener stays readable, so that would spin).
        failures.note(error.message());
        // seam: timed wait: a pause of real time
        asio::steady_timer pause(impl->acceptor.get_executor(), zenip::server::socket::accept_pause);
        co_await pause.async_wait(use_nothrow);
        continue;
      }
      socket.set_option(tcp::no_delay(true), error);
      auto executor = socket.get_executor();
      asio::co_spawn(executor, serve_connection(std::move(socket), context), asio::detached);
    }
  };
  // Closes the connections that took longer than the header wait to send a request's
  // head (or, kept alive, to start the next one), until the listener closes.
  auto sweep_loop = [](std::shared_ptr<Impl> impl) -> asio::awaitable<void> {
    const std::chrono::milliseconds wait = header_wait();
    for (;;) {
      // seam: timed wait: a pulse of real time; what is overdue is read on the Env's clock
      impl->sweep_tick.expires_after(sweep_period(wait));
      co_await impl->sweep_tick.async_wait(use_nothrow);
      if (!impl->acceptor.is_open()) co_return;
      for (auto& overdue : impl->open->idle_since_before(clock::steady_now() - wait)) {
        OpenConnections::close(std::move(overdue));
      }
    }
  };
  asio::co_spawn(impl_->acceptor.get_executor(), accept_loop(impl_, std::move(door)), asio::detached);
  asio::co_spawn(impl_->acceptor.get_executor(), sweep_loop(impl_), asio::detached);
}

void HttpListener::stop() {
  beast::error_code ignored;
  asio::post(impl_->acceptor.get_executor(), [impl = impl_] {
    beast::error_code ignored_inner;
    impl->acceptor.close(ignored_inner);
    impl->sweep_tick.cancel();
  });
  (void)ignored;
}

}  // namespace zenip::server::http
