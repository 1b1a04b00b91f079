/*
 * Runs a small line-based JSON service on a loopback port and turns its messages into calls on
 * ChannelActions. The constructor binds, publishes port and token in the file and starts the
 * accept thread, which gives each connection a detached thread running serve. That thread checks
 * the token first and then passes each line through channel_answer, so actions may be called from
 * several threads at once. The shared Connections record lists the open descriptors, by which the
 * destructor ends the detached threads and waits for them. The actions object must therefore
 * outlive the channel.
 */
#include "desktop/channel.hpp"

#include <netinet/in.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "client/socket_path.hpp"
#include "core/env.hpp"
#include "core/error.hpp"
#include "core/fd_io.hpp"
#include "core/fs.hpp"
#include "core/fs_ops.hpp"
#include "core/random.hpp"
#include "core/text.hpp"

namespace zenip::desktop {
namespace {

// At most this many bytes of the token line count; a longer line never matches.
constexpr std::size_t token_line_limit = 257;
// A message line longer than this ends the connection.
constexpr std::size_t message_line_limit = 1 << 20;

json::object failure(std::string message) {
  json::object answer;
  // "error" goes in before "ok" to keep the ascending key order of the answers; channel_answer
  // fills its objects in the same order.
  answer["error"] = std::move(message);
  answer["ok"] = false;
  return answer;
}

json::object success() { return json::object{{"ok", true}}; }

// Null also for a message that is no object, so the line `5` matches no member and ends at
// channel_answer's last failure.
const json::value* member(const json::value& message, std::string_view key) {
  const json::object* object = message.if_object();
  return object ? object->if_contains(key) : nullptr;
}

bool is_true(const json::value* value) { return value != nullptr && value->is_bool() && value->get_bool(); }

bool is_loopback_web_address(const Url& address) {
  std::string scheme = scheme_of(address.buffer());
  if (scheme != "http" && scheme != "https") return false;
  std::string_view host = address.encoded_host();
  // The host is compared whole and as written, brackets included for IPv6, so "localhost.example"
  // does not match.
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

json::object open_answer(std::string_view text, ChannelActions& actions) {
  auto parsed = parse_absolute(text);
  if (!parsed) return failure(std::string(text) + ": " + parsed.error());
  Url target = *parsed;
  if (auto server = actions.known_server_url()) {
    target = with_place_of(*server, *parsed);
  } else if (!is_loopback_web_address(*parsed)) {
    // Before the server answers only its kind of address may open: never a file: or
    // another site handed to a window that pages run with the app's commands in.
    return failure(std::string(text) + ": only an http address of this computer opens before the server answers");
  }
  auto posted = actions.post_open(target);
  return posted ? failure(*posted) : success();
}

bool tokens_equal(std::string_view given, std::string_view token) {
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must be equal
  // before it runs.
  return given.size() == token.size() && CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

// The token of an app.sock text: its second white-space separated field.
std::string second_field(std::string_view text) {
  // A search that starts at npos finds nothing, so a missing field carries npos on to the one test
  // below. "7777 abc\n" gives start 0, gap 4, token 5 and end 8.
  std::size_t start = text.find_first_not_of(" \t\r\n");
  std::size_t gap = text.find_first_of(" \t\r\n", start);
  std::size_t token = text.find_first_not_of(" \t\r\n", gap);
  if (start == std::string_view::npos || gap == std::string_view::npos || token == std::string_view::npos) return {};
  std::size_t end = text.find_first_of(" \t\r\n", token);
  return std::string(text.substr(token, end == std::string_view::npos ? std::string_view::npos : end - token));
}

}  // namespace

json::object channel_answer(std::string_view line, ChannelActions& actions) {
  json::value message;
  try {
    message = json::parse(line);
  } catch (const Error& error) {
    return failure("not JSON: " + error.message());
  }
  // The first member that matches decides and the rest are ignored: a message with both "info" and
  // "raise" true is answered as info and raises nothing.
  if (is_true(member(message, "info"))) {
    json::object answer;
    answer["cli"] = actions.cli_path();
    answer["ok"] = true;
    return answer;
  }
  if (const json::value* update = member(message, "update"); update && update->is_string()) {
    std::string_view word = update->get_string();
    if (word != "check" && word != "install" && word != "state") {
      return failure("expected update check, install or state");
    }
    json::object answer;
    answer["ok"] = true;
    answer["state"] = actions.update(word);
    return answer;
  }
  if (const json::value* open = member(message, "open"); open && open->is_string()) {
    return open_answer(open->get_string(), actions);
  }
  if (is_true(member(message, "raise"))) {
    auto posted = actions.post_raise();
    return posted ? failure(*posted) : success();
  }
  return failure("expected open or raise");
}

bool check_channel_token(int fd, std::string_view token, std::chrono::milliseconds limit) {
  // Fixed once for the whole line, so a client sending a byte now and then gains no time.
  auto deadline = clock::steady_now() + limit;
  std::string line;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::steady_now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    // seam: timed wait: a slice of the deadline, looked at again on the Env's clock
    int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    // A poll that ran out goes back to the deadline test, which alone decides that the time is
    // over.
    if (ready == 0) continue;
    char byte = 0;
    // Read byte by byte so that nothing after the newline is taken: a client may send its first
    // message together with the token, and serve reads it from the socket with its own buffer.
    if (fs::read_some(fd, &byte, 1) <= 0) return false;
    if (byte == '\n') break;
    // A line of 257 bytes is still compared; one more byte before the newline fails.
    if (line.size() == token_line_limit) return false;  // can never match
    line += byte;
  }
  std::string decoded = text::from_utf8_lossy(line);
  return tokens_equal(text::trim(decoded), token);
}

AppChannel::AppChannel(std::filesystem::path path, ChannelActions& actions, std::chrono::milliseconds token_limit)
    : path_(std::move(path)), actions_(actions), token_limit_(token_limit) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw Error::from_errno(errno);
  listener_.reset(fd);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
    throw Error::from_errno(errno);
  }
  // The bind asked for port 0, which lets the system choose, so the real port has to be read back
  // before it can be published.
  socklen_t size = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) throw Error::from_errno(errno);
  port_ = ntohs(address.sin_port);
  token_ = with_context("making the channel token", [] { return random_hex(32); });
  // The socket listens before the file appears, so a client that reads the file at once can
  // connect; it waits in the listen queue until the acceptor runs.
  client::prepare_socket_folder(path_);
  // Replaced through a temporary sibling with mode 0600: the token is a secret, and a
  // reader never sees half a file.
  fs::write_file_atomic(path_, std::to_string(port_) + " " + token_ + "\n", 0600);
  int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) throw Error::from_errno(errno);
  wake_.reset(wake);
  // Started last: the loop uses the members set above, and a constructor that throws earlier
  // leaves no running thread behind.
  acceptor_ = std::thread([this] { accept_loop(); });
}

AppChannel::~AppChannel() {
  // An eventfd takes writes of a 64-bit integer, hence the eight bytes.
  std::uint64_t one = 1;
  (void)fs::write_all(wake_.get(), std::string_view(reinterpret_cast<const char*>(&one), sizeof one));
  // Joined before the set is walked, so no connection can be added afterwards.
  if (acceptor_.joinable()) acceptor_.join();
  std::unique_lock guard(connections_->lock);
  connections_->stopping = true;
  // Shut down, not closed: the serving thread still owns the descriptor, and its blocked read
  // returns.
  for (int fd : connections_->open) ::shutdown(fd, SHUT_RDWR);
  // The wait releases the lock so that serve can take its descriptor out. An action still running
  // is waited for as well.
  connections_->idle.wait(guard, [&] { return connections_->open.empty(); });
}

void AppChannel::remove_file() const {
  auto text = fs::read_file_if_exists(path_);
  if (!text || !tokens_equal(second_field(*text), token_)) return;
  std::error_code ignored;
  fs::remove(path_, ignored);
}

void AppChannel::accept_loop() {
  while (true) {
    pollfd waiting[2] = {{listener_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The eventfd is never read, so once written it stays ready and the loop ends even if a client
    // is waiting too.
    if (waiting[1].revents != 0) return;
    int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard guard(connections_->lock);
      if (connections_->stopping) {
        os::close(fd);
        return;
      }
      // Entered before the thread starts, so the destructor waits for a connection whose thread
      // has not run yet.
      connections_->open.insert(fd);
    }
    try {
      std::thread([this, fd] { serve(fs::OwnedFd(fd)); }).detach();
    } catch (...) {
      // When no thread could be started, no OwnedFd was made for the descriptor, so it is taken
      // out and closed here.
      std::lock_guard guard(connections_->lock);
      connections_->open.erase(fd);
      os::close(fd);
    }
  }
}

void AppChannel::serve(fs::OwnedFd connection) {
  int fd = connection.get();
  // Keeps the lock and condition alive to the end of this function: once the set is empty the
  // destructor may finish and drop its own reference while this thread is still notifying.
  std::shared_ptr<Connections> connections = connections_;
  if (check_channel_token(fd, token_, token_limit_)) {
    std::string pending;
    char buffer[8192];
    bool open = true;
    while (open) {
      std::size_t end = pending.find('\n');
      bool last = false;
      if (end == std::string::npos) {
        ssize_t got = fs::read_some(fd, buffer, sizeof buffer);
        if (got < 0 || pending.size() > message_line_limit) break;
        if (got > 0) {
          pending.append(buffer, static_cast<std::size_t>(got));
          continue;
        }
        if (pending.empty()) break;
        end = pending.size();  // the last line may end with the stream
        last = true;
      }
      std::string line = pending.substr(0, end);
      // Without a final newline there is nothing to skip past the end: `{"raise":true}` has 14
      // characters, so end is 14 and min keeps the count at 14, not 15.
      pending.erase(0, std::min(end + 1, pending.size()));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Ends the connection without an answer, unlike bad JSON, which gets a failure object and
      // keeps it open.
      if (!text::is_valid_utf8(line)) break;
      std::string answer = json::to_compact(channel_answer(line, actions_)) + "\n";
      open = fs::send_all(fd, answer) == 0 && !last;
    }
  }
  // Taken out and closed under one lock: the system may reuse the number at once, and the
  // destructor must not shut down a descriptor that now belongs to something else.
  std::lock_guard guard(connections->lock);
  connections->open.erase(fd);
  connection.reset();
  connections->idle.notify_all();
}

}  // namespace zenip::desktop
