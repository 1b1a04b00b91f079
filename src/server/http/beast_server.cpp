// The one place the HTTP server's library is used: the accept loop, HTTP/1.1 on each
// connection, and the WebSocket of the pages' channel. Everything the routes decide
// lives in the library-free files beside it.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <vector>

#include "core/error.hpp"
#include "core/log.hpp"
#include "server/async/runtime.hpp"
#include "server/http/http_server.hpp"
#include "server/http/page_channel.hpp"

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

class BeastPageSocket final : public PageSocket {
 public:
  explicit BeastPageSocket(Stream stream) : ws_(std::move(stream)) {}
  websocket::stream<Stream>& ws() { return ws_; }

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
  websocket::stream<Stream> ws_;
};

HttpRequest request_head(const Parser& parser, const std::optional<Peer>& peer) {
  const auto& message = parser.get();
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  for (const auto& field : message) {
    request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  request.peer = peer;
  return request;
}

template <class Body>
void copy_headers(bhttp::response<Body>& out, const HttpResponse& response, unsigned version, bool keep_alive) {
  out.version(version);
  out.result(response.status);
  for (const auto& [name, value] : response.headers) out.insert(name, value);
  out.keep_alive(keep_alive);
}

asio::awaitable<bool> write_response(Stream& stream, HttpResponse response, bool head_only, unsigned version,
                                     bool keep_alive) {
  if (head_only) {
    bhttp::response<bhttp::empty_body> out;
    copy_headers(out, response, version, keep_alive);
    out.content_length(response.body.size());
    auto [error, size] = co_await bhttp::async_write(stream, out, use_nothrow);
    (void)size;
    co_return !error;
  }
  bhttp::response<bhttp::string_body> out;
  copy_headers(out, response, version, keep_alive);
  out.body() = std::move(response.body);
  out.prepare_payload();
  auto [error, size] = co_await bhttp::async_write(stream, out, use_nothrow);
  (void)size;
  co_return !error;
}

// After an answer sent without reading the request's body: stop sending and drain what
// the client still sends (a few seconds and 128 MiB at most), so that it finishes its
// request and reads the answer instead of failing on a reset connection.
asio::awaitable<void> lingering_close(Stream& stream) {
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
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

asio::awaitable<void> serve_connection(tcp::socket socket, std::shared_ptr<const FrontDoor> door) {
  std::optional<Peer> peer;
  {
    beast::error_code error;
    auto endpoint = socket.remote_endpoint(error);
    if (!error) peer = Peer{endpoint.address().to_string(), endpoint.port()};
  }
  Stream stream(std::move(socket));
  beast::flat_buffer buffer;
  for (;;) {
    Parser parser;
    parser.header_limit(64 * 1024);
    parser.body_limit(boost::none);  // each route's own limit is set once its head is read
    auto [head_error, head_size] = co_await bhttp::async_read_header(stream, buffer, parser, use_nothrow);
    (void)head_size;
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
      HttpResponse refusal = door->too_large();
      co_await write_response(stream, std::move(refusal), head_only, version, false);
      co_return co_await lingering_close(stream);
    }
    parser.body_limit(limit);
    if (!parser.is_done()) {
      // A client that waits before it sends its body (curl does for large bodies).
      if (auto expect = request.header("expect"); expect && equals_ignoring_case(*expect, "100-continue")) {
        bhttp::response<bhttp::empty_body> go_on(bhttp::status::continue_, version);
        auto [continue_error, continue_size] = co_await bhttp::async_write(stream, go_on, use_nothrow);
        (void)continue_size;
        if (continue_error) break;
      }
      auto [body_error, body_size] = co_await bhttp::async_read(stream, buffer, parser, use_nothrow);
      (void)body_size;
      if (body_error) {
        HttpResponse refusal = body_error == bhttp::error::body_limit
                                   ? door->too_large()
                                   : text_response(400, "the request body could not be read");
        co_await write_response(stream, std::move(refusal), head_only, version, false);
        co_return co_await lingering_close(stream);
      }
    }
    request.body = std::move(parser.get().body());

    HttpResponse response = co_await door->serve(admission.choice, std::move(request));

    if (response.status == 101 && response.upgrade_is_app) {
      bool is_app = *response.upgrade_is_app;
      auto page = std::make_shared<BeastPageSocket>(std::move(stream));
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
  Impl(async::Runtime& runtime) : runtime(runtime), acceptor(asio::make_strand(runtime.context())) {}
  async::Runtime& runtime;
  tcp::acceptor acceptor;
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
    for (;;) {
      auto [error, socket] = co_await impl->acceptor.async_accept(asio::make_strand(impl->runtime.context()),
                                                                  use_nothrow);
      if (error == asio::error::operation_aborted || !impl->acceptor.is_open()) co_return;
      if (error) continue;
      socket.set_option(tcp::no_delay(true), error);
      auto executor = socket.get_executor();
      asio::co_spawn(executor, serve_connection(std::move(socket), door), asio::detached);
    }
  };
  asio::co_spawn(impl_->acceptor.get_executor(), accept_loop(impl_, std::move(door)), asio::detached);
}

void HttpListener::stop() {
  beast::error_code ignored;
  asio::post(impl_->acceptor.get_executor(), [impl = impl_] {
    beast::error_code ignored_inner;
    impl->acceptor.close(ignored_inner);
  });
  (void)ignored;
}

}  // namespace zenip::server::http
