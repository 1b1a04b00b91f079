/*
 * Talks to a server on the loopback address through Boost.Beast, blocking the calling thread.
 * send_request and PageClient both get their socket from connect_to; the first copies the parsed
 * answer into a Reply before its socket closes, the second keeps one stream open from constructor
 * to destructor. Network failures surface as exceptions, except in the destructor.
 */
#include "support/beast_client.hpp"

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <strings.h>

namespace zenip::server::http::testing {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

void limit_reads(tcp::socket& socket) {
  timeval limit{10, 0};
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

tcp::socket connect_to(asio::io_context& context, std::uint16_t port) {
  tcp::socket socket(context);
  socket.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
  limit_reads(socket);
  return socket;
}

}  // namespace

// Letter case is ignored and the first match wins. The lengths are compared first because
// strncasecmp alone would let "Content" match "Content-Type".
std::optional<std::string> Reply::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && ::strncasecmp(key.data(), name.data(), key.size()) == 0) return value;
  }
  return std::nullopt;
}

Reply send_request(std::uint16_t port, const std::string& method, const std::string& target, const Headers& headers,
                   const std::string& body) {
  asio::io_context context;
  tcp::socket socket = connect_to(context, port);
  beast::http::request<beast::http::string_body> request;
  request.method_string(method);
  request.target(target);
  request.version(11);
  bool has_host = false;
  for (const auto& [name, value] : headers) {
    // insert keeps repeated names as separate fields; set would replace the earlier one.
    request.insert(name, value);
    if (::strcasecmp(name.c_str(), "host") == 0) has_host = true;
  }
  if (!has_host) request.set(beast::http::field::host, "127.0.0.1:" + std::to_string(port));
  request.body() = body;
  // An empty POST thus still sends Content-Length: 0, while an empty GET sends none.
  if (!body.empty() || method == "POST") request.prepare_payload();
  beast::http::write(socket, request);
  beast::flat_buffer buffer;
  beast::http::response_parser<beast::http::string_body> parser;
  // Lifts Beast's default cap, which would fail the read of a large body.
  parser.body_limit(boost::none);
  // A HEAD answer may announce a length yet carry no body, so without this the read would wait for
  // it.
  parser.skip(method == "HEAD");
  beast::http::read(socket, buffer, parser);
  Reply reply;
  reply.status = parser.get().result_int();
  for (const auto& field : parser.get()) {
    reply.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  reply.body = parser.get().body();
  return reply;
}

struct PageClient::Impl {
  asio::io_context context;
  // Declared after the context it uses, so it is destroyed first.
  beast::websocket::stream<tcp::socket, false> ws{context};  // the server offers no deflate
};

PageClient::PageClient(std::uint16_t port, const Headers& headers) : impl_(std::make_unique<Impl>()) {
  impl_->ws.next_layer() = connect_to(impl_->context, port);
  // Must be set before the handshake, which runs it on the upgrade request.
  impl_->ws.set_option(beast::websocket::stream_base::decorator([headers](beast::websocket::request_type& request) {
    for (const auto& [name, value] : headers) request.set(name, value);
  }));
  impl_->ws.handshake("127.0.0.1:" + std::to_string(port), "/api/ws");
}

// Closes the TCP socket without a WebSocket close frame.
PageClient::~PageClient() {
  beast::error_code ignored;
  impl_->ws.next_layer().close(ignored);
}

std::string PageClient::read() {
  beast::flat_buffer buffer;
  impl_->ws.read(buffer);
  return beast::buffers_to_string(buffer.data());
}

void PageClient::send(const std::string& text) {
  impl_->ws.text(true);
  impl_->ws.write(asio::buffer(text));
}

}  // namespace zenip::server::http::testing
