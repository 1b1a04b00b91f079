#include "server/socket/local_socket.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <utility>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "core/env.hpp"
#include "core/log.hpp"
#include "core/memory_trim.hpp"
#include "core/text.hpp"
#include "model/catalogue/methods.hpp"
#include "model/server/server_results.hpp"
#include "server/api/answer.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/human_only.hpp"
#include "server/api/rpc.hpp"
#include "server/async/runtime.hpp"
#include "server/features.hpp"
#include "server/socket/accept_failures.hpp"
#include "server/socket/peer.hpp"
#include "server/socket/socket_file.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::socket {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Strand = asio::strand<asio::io_context::executor_type>;

constexpr auto token_time_limit = std::chrono::seconds(5);
constexpr std::size_t read_chunk = 8192;
constexpr const char* log_target = "zenip::server::socket";

// Requests read whose reply is not yet written (or dropped).
std::atomic<std::int64_t> replies_pending{0};

// Bytes of request lines not finished yet, over every connection: a few clients that
// never end their lines cannot together hold the server's memory.
std::atomic<std::size_t> unfinished_line_bytes{0};

// One accepted connection. Its socket is touched only on its strand: the reading
// loop runs there and so does the writer, which sends the queued reply lines whole
// (several at once when they queue up). Request tasks run anywhere and only queue.
struct Connection : std::enable_shared_from_this<Connection> {
  Connection(tcp::socket s, Strand st)
      : strand(std::move(st)), socket(std::move(s)), drained(strand, asio::steady_timer::time_point::max()) {}

  Strand strand;
  tcp::socket socket;
  std::mutex queue_mutex;
  std::string queued;
  bool writing = false;
  bool broken = false;  // a write failed: replies are dropped from now on
  std::int64_t queued_lines = 0;
  std::size_t unsent = 0;  // bytes of replies queued or being written
  // The reader waits on it (on the strand) while too many reply bytes are unsent; the
  // writer (on the strand too) wakes it once they have drained.
  asio::steady_timer drained;
  bool reader_waits = false;

  std::size_t unsent_bytes() {
    std::lock_guard lock(queue_mutex);
    return unsent;
  }

  // Suspends the reader until the unsent replies fall to half the limit.
  asio::awaitable<void> wait_for_drain() {
    while (unsent_bytes() > longest_reply_backlog) {
      reader_waits = true;
      drained.expires_at(asio::steady_timer::time_point::max());
      boost::system::error_code woken;
      co_await drained.async_wait(asio::redirect_error(asio::use_awaitable, woken));
      reader_waits = false;
    }
  }

  // On the strand, after a write.
  void wake_reader_if_drained() {
    if (reader_waits && unsent_bytes() <= longest_reply_backlog / 2) drained.cancel();
  }

  // Queues one whole reply line and makes sure a writer runs.
  void send(std::string line) {
    {
      std::lock_guard lock(queue_mutex);
      if (broken) {
        replies_pending.fetch_sub(1);
        return;
      }
      unsent += line.size();
      // A line alone in the queue is taken as it is: a large answer is not copied.
      if (queued.empty()) {
        queued = std::move(line);
      } else {
        queued += line;
      }
      ++queued_lines;
      if (writing) return;
      writing = true;
    }
    asio::co_spawn(strand, write_queued(shared_from_this()), asio::detached);
  }

  static asio::awaitable<void> write_queued(std::shared_ptr<Connection> self) {
    std::string out;
    for (;;) {
      std::int64_t lines = 0;
      {
        std::lock_guard lock(self->queue_mutex);
        out.clear();
        out.swap(self->queued);
        lines = std::exchange(self->queued_lines, 0);
        if (out.empty()) {
          self->writing = false;
          co_return;
        }
      }
      boost::system::error_code failed;
      co_await asio::async_write(self->socket, asio::buffer(out), asio::redirect_error(asio::use_awaitable, failed));
      replies_pending.fetch_sub(lines);
      if (failed) {
        {
          std::lock_guard lock(self->queue_mutex);
          self->broken = true;
          replies_pending.fetch_sub(self->queued_lines);
          self->queued_lines = 0;
          self->queued.clear();
          self->unsent = 0;
          self->writing = false;
        }
        self->wake_reader_if_drained();
        co_return;
      }
      {
        std::lock_guard lock(self->queue_mutex);
        self->unsent -= out.size();
      }
      self->wake_reader_if_drained();
      // A large answer's room is not kept for the connection's next small ones.
      if (out.capacity() >= trim_after_answer_bytes) {
        std::string().swap(out);
        trim_freed_memory_soon();
      }
    }
  }
};

// Past this many bytes without a line feed, a line's start leaves the read buffer.
constexpr std::size_t spill_line_above = 64 * 1024;

// The bytes read but not yet taken as lines. The start of a long line is kept in the
// pieces it came in, each taking exactly its bytes, so a connection holds what it was
// sent and not twice that, as a buffer that doubles would; the line is made whole once
// its line feed comes, and that room is given back after it.
struct LineBuffer {
  std::string bytes;
  std::size_t taken = 0;    // bytes before this are consumed
  std::size_t scanned = 0;  // no line feed between taken and this
  std::vector<std::string> spilled;  // the start of an unfinished line, in order
  std::size_t spilled_bytes = 0;
  std::string joined;  // the last long line made whole

  std::optional<std::string_view> next_line() {
    auto feed = bytes.find('\n', scanned);
    if (feed == std::string::npos) {
      scanned = bytes.size();
      return std::nullopt;
    }
    std::string_view line(bytes.data() + taken, feed - taken);
    taken = scanned = feed + 1;
    if (spilled.empty()) return line;
    joined.clear();
    joined.reserve(spilled_bytes + line.size());
    for (const auto& piece : spilled) joined.append(piece);
    joined.append(line);
    std::vector<std::string>().swap(spilled);
    spilled_bytes = 0;
    return std::string_view(joined);
  }
  std::size_t pending() const { return spilled_bytes + bytes.size() - taken; }
  // The memory held for the unfinished line.
  std::size_t holding() const { return pending() == 0 ? 0 : spilled_bytes + bytes.capacity(); }
  void compact() {
    bytes.erase(0, taken);
    scanned -= taken;
    taken = 0;
    if (bytes.size() >= spill_line_above && scanned == bytes.size()) {
      spilled.emplace_back(bytes);  // a copy holds exactly its bytes
      spilled_bytes += bytes.size();
      bytes.clear();
      scanned = 0;
    }
    if (joined.capacity() >= trim_after_answer_bytes) {
      std::string().swap(joined);
      trim_freed_memory_soon();
    }
  }
};

asio::awaitable<std::size_t> read_more(tcp::socket& socket, LineBuffer& buffer) {
  buffer.compact();
  std::size_t old_size = buffer.bytes.size();
  buffer.bytes.resize(old_size + read_chunk);
  boost::system::error_code failed;
  std::size_t got = co_await socket.async_read_some(asio::buffer(buffer.bytes.data() + old_size, read_chunk),
                                                     asio::redirect_error(asio::use_awaitable, failed));
  buffer.bytes.resize(old_size + (failed ? 0 : got));
  if (failed) co_return 0;
  co_return got;
}

// The token line's text, or the reason the phase failed.
asio::awaitable<std::expected<std::string, std::string>> read_token_line(tcp::socket& socket, LineBuffer& buffer) {
  for (;;) {
    auto feed = buffer.bytes.find('\n');
    std::size_t held = feed == std::string::npos ? buffer.bytes.size() : feed;
    if (held > longest_token_line) co_return std::unexpected(std::string("token too long"));
    if (feed != std::string::npos) {
      std::string text = text::from_utf8_lossy(std::string_view(buffer.bytes).substr(0, feed));
      buffer.taken = buffer.scanned = feed + 1;
      co_return std::string(text::trim(text));
    }
    if (co_await read_more(socket, buffer) == 0) co_return std::unexpected(std::string("unexpected end of file"));
  }
}

bool is_blank_line(std::string_view line) { return text::trim(line).empty(); }

api::DispatchResult forbidden(std::string_view message) {
  return std::unexpected(ErrorBody{"forbidden", std::string(message)});
}

// One request line's task: screens it, dispatches it and queues exactly one reply.
asio::awaitable<void> handle_socket_request(std::expected<api::Request, ErrorBody> parsed,
                                            std::shared_ptr<ServerState> state, async::Runtime* runtime,
                                            std::shared_ptr<Connection> connection, bool from_desktop_app,
                                            std::shared_ptr<api::CallerGone> gone,
                                            std::shared_ptr<api::CallerGone> left) {
  std::string id = "0";
  api::DispatchResult answer;
  if (!parsed) {
    answer = std::unexpected(std::move(parsed.error()));
  } else {
    api::Request& request = *parsed;
    id = request.id;
    if (api::is_human_only_method(request.method, request.params) || api::refused_on_socket(request.method)) {
      answer = forbidden("only the human decides this, in the zenip app");
    } else if (methods::find_method(request.method) == &methods::app_key) {
      answer = from_desktop_app ? api::DispatchResult(api::write_entry_result<methods::app_key>(
                                      model::AppKeyResult{hand_out_app_key(state->features().desktop_app_key)}))
                                : forbidden("only the zenip app gets the key");
    } else {
      // A named call: GCC 12 mishandles a braced temporary inside a co_await expression.
      api::Call call;
      call.state = state;
      call.runtime = runtime;
      call.method = std::move(request.method);
      call.params = std::move(request.params);
      call.channel = api::Channel::socket;
      call.caller_gone = gone;
      call.caller_left = std::move(left);
      answer = co_await api::dispatch_method(std::move(call));
    }
  }
  // Ended with its connection: nobody reads the reply.
  if (gone && gone->gone) {
    replies_pending.fetch_sub(1);
    co_return;
  }
  std::string line;
  try {
    line = api::rpc_response_line(id, std::move(answer));
  } catch (...) {
    line = "\n";  // a reply that cannot be written goes out empty
  }
  connection->send(std::move(line));
}

enum class DesktopApp { unknown, yes, no };

// The waits that run on past the end of their connection's requests, but stop
// showing that someone waits on them when it comes: an event wait's listener mark,
// a setting's consent request's watch.
bool told_when_caller_leaves(const methods::Method* entry) {
  return entry == &methods::events_wait || entry == &methods::config_set || entry == &methods::integration_enable;
}

// The signals a connection fires when its reading ends. Weak: a request that
// finished drops its own; the list is pruned as it grows.
class EndSignals {
 public:
  std::shared_ptr<api::CallerGone> add() {
    auto signal = std::make_shared<api::CallerGone>();
    if (kept_.size() >= 64) std::erase_if(kept_, [](const auto& weak) { return weak.expired(); });
    kept_.push_back(signal);
    return signal;
  }
  void fire() {
    for (auto& weak : kept_) {
      if (auto signal = weak.lock()) signal->fire();
    }
  }

 private:
  std::vector<std::weak_ptr<api::CallerGone>> kept_;
};

// Whether the peer belongs to the server's own user. Asked on the I/O thread: the
// kernel answers for one connection at once. Other users never get as far as the token.
bool peer_is_welcome(tcp::socket& socket) {
  boost::system::error_code failed;
  auto peer = socket.remote_endpoint(failed);
  if (failed) return false;
  auto own = socket.local_endpoint(failed);
  return !failed && peer_is_own_user(peer.port(), own.port());
}

// Keeps this connection's share of the bytes held in unfinished lines, over all
// connections, in step with its buffer; gives it back when the connection ends.
class UnfinishedShare {
 public:
  ~UnfinishedShare() { unfinished_line_bytes.fetch_sub(held_); }
  // The total over every connection after this one's update.
  std::size_t update(std::size_t now_held) {
    std::size_t total = unfinished_line_bytes.fetch_add(now_held) + now_held;
    unfinished_line_bytes.fetch_sub(held_);
    total -= held_;
    held_ = now_held;
    return total;
  }

 private:
  std::size_t held_ = 0;
};

// Why an unfinished line is not read any further, if it is not.
std::optional<std::string> unfinished_line_refusal(std::size_t held, std::size_t total) {
  if (held > longest_request_line) {
    return fmt::format("the request line is longer than {} bytes", longest_request_line);
  }
  if (held > read_chunk && total > most_unfinished_line_bytes) {
    return std::string("the server holds too many unfinished request lines; send the request again");
  }
  return std::nullopt;
}

// After the reply to a refused line: the client may still be sending its line. Its
// bytes are read and dropped for a short while, so that it reads the reply instead of
// losing it to a reset connection.
asio::awaitable<void> drop_rest_of_line(Connection& connection) {
  using namespace asio::experimental::awaitable_operators;
  // seam: timed wait: the network's limit
  asio::steady_timer limit(connection.strand, std::chrono::seconds(2));
  auto drain = [&connection]() -> asio::awaitable<void> {
    co_await connection.wait_for_drain();
    std::array<char, 65536> scratch{};
    for (std::size_t dropped = 0; dropped < longest_request_line;) {
      boost::system::error_code failed;
      dropped += co_await connection.socket.async_read_some(asio::buffer(scratch),
                                                             asio::redirect_error(asio::use_awaitable, failed));
      if (failed) break;
    }
  };
  co_await (drain() || limit.async_wait(asio::use_awaitable));
}

asio::awaitable<void> serve_socket_connection(std::shared_ptr<Connection> connection, std::string token,
                                              std::shared_ptr<ServerState> state, async::Runtime* runtime) {
  using namespace asio::experimental::awaitable_operators;
  if (!peer_is_welcome(connection->socket)) {
    log::debug(log_target, "socket connection ended: the peer is not this server's user");
    boost::system::error_code ignored;
    connection->socket.close(ignored);
    co_return;
  }
  LineBuffer buffer;
  // seam: timed wait: the network's limit
  asio::steady_timer limit(connection->strand, token_time_limit);
  auto token_line = co_await (read_token_line(connection->socket, buffer) || limit.async_wait(asio::use_awaitable));
  std::string ended;
  std::uint16_t peer_port = 0;
  std::uint16_t own_port = 0;
  if (token_line.index() == 1) {
    ended = "no token";
  } else if (auto& line = std::get<0>(token_line); !line) {
    ended = line.error();
  } else if (!token_matches(*line, token)) {
    ended = "wrong token";
  } else {
    boost::system::error_code failed;
    auto peer = connection->socket.remote_endpoint(failed);
    if (failed) ended = failed.message();
    peer_port = peer.port();
    own_port = connection->socket.local_endpoint(failed).port();
  }
  if (!ended.empty()) {
    log::debug(log_target, "socket connection ended: {}", ended);
    boost::system::error_code ignored;
    connection->socket.close(ignored);
    co_return;
  }

  DesktopApp desktop_app = DesktopApp::unknown;
  EndSignals told_of_the_end;
  UnfinishedShare unfinished;
  bool reading = true;
  bool refused_line = false;
  while (reading) {
    while (auto line = buffer.next_line()) {
      std::string_view text = *line;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      if (!text::is_valid_utf8(text)) {
        reading = false;  // ends silently; requests already started finish
        break;
      }
      if (is_blank_line(text)) continue;
      auto parsed = api::parse_request_line(text);
      const methods::Method* entry = parsed ? methods::find_method(parsed->method) : nullptr;
      bool app_key = entry == &methods::app_key;
      if (app_key && desktop_app == DesktopApp::unknown) {
        bool yes = false;
        co_await runtime->run_blocking(
            [&yes, peer_port, own_port] { yes = peer_is_desktop_app(peer_port, own_port); });
        desktop_app = yes ? DesktopApp::yes : DesktopApp::no;
      }
      // Only a waiting permission request ends with its connection. Every other
      // request ends with its own work and still replies, for a client may have
      // closed only its sending side; the waits among them are told, so that they
      // stop showing that someone waits on them.
      std::shared_ptr<api::CallerGone> gone;
      std::shared_ptr<api::CallerGone> left;
      if (entry == &methods::permission_ask) {
        gone = told_of_the_end.add();
      } else if (told_when_caller_leaves(entry)) {
        left = told_of_the_end.add();
      }
      // On the connection's strand: requests still run side by side (they interleave
      // at every wait), without handing each line to another thread and back.
      replies_pending.fetch_add(1);
      asio::co_spawn(connection->strand,
                     handle_socket_request(std::move(parsed), state, runtime, connection,
                                           app_key && desktop_app == DesktopApp::yes, std::move(gone),
                                           std::move(left)),
                     asio::detached);
    }
    if (!reading) break;
    if (auto refusal = unfinished_line_refusal(buffer.pending(), unfinished.update(buffer.holding()))) {
      log::warn(log_target, "request line refused, connection closed: {}", *refusal);
      replies_pending.fetch_add(1);
      std::string reply;
      api::write_rpc_response(reply, "0", api::DispatchResult(std::unexpected(ErrorBody{"invalid_request", *refusal})));
      connection->send(reply + "\n");
      buffer = LineBuffer{};
      unfinished.update(0);
      trim_freed_memory_soon();
      refused_line = true;
      break;
    }
    // A client that sends requests but does not read their replies is not read
    // either, until it has taken most of them.
    co_await connection->wait_for_drain();
    if (co_await read_more(connection->socket, buffer) == 0) break;
  }
  if (buffer.spilled_bytes + buffer.joined.capacity() >= trim_after_answer_bytes) {
    buffer = LineBuffer{};
    unfinished.update(0);
    trim_freed_memory_soon();
  }
  told_of_the_end.fire();
  if (refused_line) co_await drop_rest_of_line(*connection);
  // Reading stops here; replies of running requests still go out, and the socket
  // closes with the last of them.
  boost::system::error_code ignored;
  connection->socket.shutdown(tcp::socket::shutdown_receive, ignored);
}

asio::awaitable<void> accept_socket_connections(tcp::acceptor acceptor, std::string token,
                                                std::shared_ptr<ServerState> state, async::Runtime* runtime) {
  AcceptFailures failures(log_target);
  for (;;) {
    boost::system::error_code failed;
    Strand strand = asio::make_strand(runtime->context());
    tcp::socket socket(strand);
    co_await acceptor.async_accept(socket, asio::redirect_error(asio::use_awaitable, failed));
    if (failed == asio::error::would_block || failed == asio::error::try_again) continue;
    if (failed && failed.category() == boost::system::system_category() && is_passing_shortage(failed.value())) {
      failures.note(failed.message());
      // seam: timed wait: a pause of real time
      asio::steady_timer pause(acceptor.get_executor(), accept_pause);
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, failed));
      continue;
    }
    if (failed) {
      log::error(log_target, "accept failed: {}", failed.message());
      co_return;
    }
    socket.set_option(tcp::no_delay(true), failed);
    auto connection = std::make_shared<Connection>(std::move(socket), strand);
    asio::co_spawn(strand, serve_socket_connection(connection, token, state, runtime), asio::detached);
  }
}

}  // namespace

void drain_replies(std::chrono::milliseconds limit) {
  auto deadline = clock::steady_now() + limit;
  while (replies_pending.load() > 0 && clock::steady_now() < deadline) {
    clock::sleep_for(std::chrono::milliseconds(5));
  }
}

void start_local_socket(async::Runtime& runtime, int listener_fd, std::string token,
                        std::shared_ptr<ServerState> state) {
  tcp::acceptor acceptor(runtime.context(), tcp::v4(), listener_fd);
  asio::co_spawn(runtime.context(),
                 accept_socket_connections(std::move(acceptor), std::move(token), std::move(state), &runtime),
                 asio::detached);
}

}  // namespace zenip::server::socket
