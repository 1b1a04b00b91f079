/*
 * Checks a page's WebSocket handshake, then runs the connection from the tab's registration to its
 * removal. After the hello, separate loops read the page, drain the tab's queue, forward events
 * and wait for shutdown. The loops that send share one SendTurn, as the socket takes one send at a
 * time. Incoming frames go to handle_page_message, which changes only the tab registry. Event
 * texts come from a cache shared by the server's connections, so a broadcast need not be
 * serialized anew for each page.
 */
#include "server/http/page_channel.hpp"


#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/channel.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <mutex>

#include "core/record.hpp"
#include "core/text.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/life/status.hpp"
#include "server/peek/message_peeks.hpp"
#include "server/async/signal.hpp"
#include "server/async/broadcast.hpp"

namespace zenip::server::http {

namespace {

namespace asio = boost::asio;

// A non-negative integer may be held as signed or unsigned, so both are tried; a negative number
// or any other kind of value gives none.
std::optional<std::uint64_t> whole_number(const json::value& value) {
  if (value.is_uint64()) return value.get_uint64();
  if (value.is_int64() && value.get_int64() >= 0) return static_cast<std::uint64_t>(value.get_int64());
  return std::nullopt;
}

// A flag of "presence": absent reads as false; present, it must be a boolean.
std::optional<bool> presence_flag(const json::object& message, std::string_view key) {
  auto it = message.find(key);
  if (it == message.end()) return false;
  if (!it->value().is_bool()) return std::nullopt;
  return it->value().get_bool();
}

}  // namespace

// Events are compared by address, not content. `event` must not be null: before the first call
// `last_` is null too and would match with no text behind it.
std::string LastEventText::text_of(const std::shared_ptr<const model::Event>& event) {
  {
    std::lock_guard lock(mutex_);
    if (last_ == event) return *last_text_;
  }
  // Built outside the lock, so a long event does not hold up other connections. Two that miss at
  // once may both build the text; the later store wins and both return equal text.
  auto text = std::make_shared<const std::string>(event_message(*event));
  std::lock_guard lock(mutex_);
  // Event and text change under one lock, so a reader never pairs one event with another's text.
  last_ = event;
  last_text_ = text;
  return *text;
}

namespace detail {

// One send at a time on the socket: a channel holding one token.
class SendTurn {
 public:
  explicit SendTurn(const asio::any_io_executor& executor) : token_(executor, 1) {}
  asio::awaitable<bool> send(PageSocket& socket, std::string text) {
    // Putting the token in takes the turn: the buffer holds one, so a second sender waits here
    // until the first has taken it out again.
    co_await token_.async_send(boost::system::error_code{}, asio::use_awaitable);
    bool sent = co_await socket.send_text(std::move(text));
    // Frees the turn after a failed send too, so a waiting sender gets to try and sees the failure
    // itself.
    token_.try_receive([](boost::system::error_code) {});
    co_return sent;
  }

 private:
  asio::experimental::channel<void(boost::system::error_code)> token_;
};


// One page connection once its tab is registered and its hello sent: three loops, the
// first to end ends the others (closing the socket ends a read in progress).
class PageConnection {
 public:
  // `queue` and `events` are kept as references, so both must outlive run();
  // serve_events_websocket holds them in its own frame for that time.
  PageConnection(std::shared_ptr<ServerState> state, std::uint64_t tab, tabs::TabReceiver& queue,
                 async::Broadcast<model::Event>::Receiver& events, std::shared_ptr<PageSocket> socket,
                 const asio::any_io_executor& executor)
      : state_(std::move(state)), tab_(tab), queue_(queue), events_(events), socket_(std::move(socket)),
        turn_(executor) {}

  asio::awaitable<void> run() {
    using namespace asio::experimental::awaitable_operators;
    // The operator cancels the remaining branches but returns only when all have finished. Each
    // branch therefore closes the socket itself, which makes a pending read or send fail; closing
    // only after run() would come too late for that.
    co_await (page_then_close() || queue_then_close() || events_then_close() || shutdown_then_close());
  }

 private:
  asio::awaitable<void> page_then_close() {
    co_await from_page();
    socket_->close();
  }
  asio::awaitable<void> queue_then_close() {
    co_await from_queue();
    socket_->close();
  }
  asio::awaitable<void> events_then_close() {
    co_await from_events();
    socket_->close();
  }
  asio::awaitable<void> shutdown_then_close() {
    co_await until_shutdown();
    socket_->close();
  }
  asio::awaitable<void> from_page() {
    while (auto text = co_await socket_->read_text()) handle_page_message(*state_, tab_, *text);
  }
  asio::awaitable<void> from_queue() {
    while (auto value = co_await queue_.next()) {
      std::string text = json::to_compact(*value);
      if (!co_await turn_.send(*socket_, std::move(text))) co_return;
    }
  }
  asio::awaitable<void> from_events() {
    for (;;) {
      // Yields either an event or, without a value, the number missed. Falling behind does not end
      // the loop: the page is told the count and the current cursor, and later events follow.
      auto got = async::Broadcast<model::Event>::Receiver::convert(co_await async::receiver_wait(events_.core()));
      std::string text = got.value ? state_->features().last_event_text.text_of(got.value)
                                   : lagged_message(got.lagged, current_cursor(*state_));
      if (!co_await turn_.send(*socket_, std::move(text))) co_return;
    }
  }
  asio::awaitable<void> until_shutdown() { co_await state_->shutdown->wait(); }

  std::shared_ptr<ServerState> state_;
  std::uint64_t tab_;
  tabs::TabReceiver& queue_;
  async::Broadcast<model::Event>::Receiver& events_;
  std::shared_ptr<PageSocket> socket_;
  SendTurn turn_;
};

}  // namespace detail

bool is_app_user_agent(std::optional<std::string_view> user_agent) {
  return user_agent && is_visible_ascii(*user_agent) && user_agent->find("zenip-app/") != std::string_view::npos;
}

HttpResponse handle_ws_upgrade(const HttpRequest& request) {
  if (request.method != "GET") {
    HttpResponse refused = text_response(405, "Method Not Allowed");
    refused.add_header("allow", "GET, HEAD");
    return refused;
  }
  auto connection = request.header("connection");
  // Connection may list several tokens, as in "keep-alive, Upgrade", so it is searched, while
  // Upgrade below must match as a whole.
  if (!connection || text::ascii_lowered(*connection).find("upgrade") == std::string::npos) {
    return text_response(400, "Connection header did not include 'upgrade'");
  }
  auto upgrade = request.header("upgrade");
  if (!upgrade || !text::equals_ascii_caseless(*upgrade, "websocket")) {
    return text_response(400, "`Upgrade` header did not include 'websocket'");
  }
  if (!request.header("sec-websocket-key")) return text_response(400, "`Sec-WebSocket-Key` header is missing");
  auto version = request.header("sec-websocket-version");
  if (!version || *version != "13") return text_response(400, "`Sec-WebSocket-Version` header did not include '13'");
  HttpResponse accepted;
  accepted.status = 101;
  accepted.upgrade_is_app = is_app_user_agent(request.header("user-agent"));
  return accepted;
}

void handle_page_message(ServerState& state, std::uint64_t tab, std::string_view text) {
  json::value parsed;
  try {
    parsed = json::parse(text);
  } catch (const Error&) {
    // A frame that does not parse is dropped here, so the exception cannot end the read loop and
    // with it the connection.
    return;
  }
  if (!parsed.is_object()) return;
  const json::object& message = parsed.get_object();
  auto type = message.find("type");
  if (type == message.end() || !type->value().is_string()) return;
  std::string_view kind = type->value().get_string();
  if (kind == "shown") {
    auto request = message.find("request");
    if (request == message.end()) return;
    if (auto number = whole_number(request->value())) state.features().tabs.confirm_shown(*number);
  } else if (kind == "presence") {
    auto focused = presence_flag(message, "focused");
    auto visible = presence_flag(message, "visible");
    // Both flags are checked before either is stored, so a malformed one leaves the tab's presence
    // as it was. {"type": "presence", "focused": true} stores focused true and visible false.
    if (!focused || !visible) return;
    state.features().tabs.set_presence(tab, *focused, *visible);
  }
}

std::string hello_message(ServerState& state) {
  json::object hello;
  hello["type"] = "hello";
  hello["cursor"] = current_cursor(state);
  hello["status"] = record::to_value(handle_status(state));
  return json::to_compact(hello);
}

std::string event_message(const model::Event& event) {
  json::object message;
  message["type"] = "event";
  message["event"] = record::to_value(event);
  auto peeks = peek::message_file_peeks(event);
  // The "peek" key is left out when there are none, rather than sent as an empty array.
  if (!peeks.empty()) {
    json::array sent;
    for (const auto& peek : peeks) sent.push_back(record::to_value(peek));
    message["peek"] = std::move(sent);
  }
  return json::to_compact(message);
}

std::string lagged_message(std::uint64_t missed, std::uint64_t cursor) {
  json::object message;
  message["type"] = "lagged";
  message["missed"] = missed;
  message["cursor"] = cursor;
  return json::to_compact(message);
}

async::Task<void> serve_events_websocket(std::shared_ptr<ServerState> state, std::optional<Peer> peer, bool is_app,
                                         std::shared_ptr<PageSocket> socket) {
  auto registered = state->features().tabs.register_tab(std::move(peer), is_app);
  const std::uint64_t tab = registered.id;
  // An event committed between subscribing and reading the cursor may be counted in the hello and
  // still arrive through the receiver, so a page can meet it twice but not lose it.
  auto receiver = state->events->subscribe();
  // The cursor is read after subscribing, so no event after it is missed.
  std::string hello = hello_message(*state);
  // Sent without a SendTurn, since no other sender runs yet. If it fails, the loops never start,
  // but the closing and removal below still happen.
  if (co_await socket->send_text(std::move(hello))) {
    detail::PageConnection connection(state, tab, registered.receiver, receiver, socket,
                                      co_await asio::this_coro::executor);
    co_await connection.run();
  }
  // After run() the socket has already been closed by a branch, so close() must bear being called
  // again.
  socket->close();
  state->features().tabs.remove_tab(tab);
}

}  // namespace zenip::server::http
