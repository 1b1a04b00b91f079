#include "core/fs_ops.hpp"
#include "server/file_watcher/document_watcher.hpp"
#include "server/life/server.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "client/socket_path.hpp"
#include "core/build_info.hpp"
#include "core/error.hpp"
#include "core/fs.hpp"
#include "core/log.hpp"
#include "core/large_pages.hpp"
#include "core/memory_trim.hpp"
#include "core/text.hpp"
#include "links/page_fetch.hpp"
#include "model/settings/runtime.hpp"
#include "server/dictation_feature/dictionary_builds.hpp"
#include "server/documents/recorded_move.hpp"
#include "server/review_feature/review_watcher.hpp"
#include "server/async/runtime.hpp"
#include "server/life/rule_book.hpp"
#include "server/persist/file.hpp"
#include "server/persist/home_folder.hpp"
#include "server/socket/local_socket.hpp"
#include "server/socket/socket_file.hpp"
#include "server/state/clock.hpp"
#include "server/state/saver.hpp"
#include "server/control/catalog.hpp"
#include "server/notify/notifier.hpp"
#include "server/pushes/delivery_loop.hpp"
#include "server/search_feature/search_index.hpp"
#include "server/state/server_state.hpp"
#include "server/watches/watch_timers.hpp"
#include "settings/home.hpp"
#include "settings/migrate.hpp"
#include "settings/settings.hpp"
#include "server/async/signal.hpp"
#include "settings/home_files.hpp"

namespace zenip::server::life {

namespace {

namespace asio = boost::asio;
constexpr const char* life_target = "zenip::server";
constexpr std::uint16_t default_http_port = 4488;

std::optional<std::string> configured_url() {
  try {
    auto url = settings::setting_value("url");
    if (url && url->is_string()) return std::string(url->as_string());
  } catch (const Error&) {
  }
  return std::nullopt;
}

void write_runtime_file(const std::filesystem::path& home, const model::RuntimeInfo& info) {
  std::string text = record::to_pretty(info);
  with_context("writing runtime file in " + home.string(), [&] {
    // Replaced whole, so a reader never sees half of it; a link planted there is replaced.
    if (auto failure = fs::replace_file(home / settings::home_files::runtime, text, {.mode = 0644, .flush = false})) {
      throw Error::from_errno(failure->error_number);
    }
  });
}

// The gate's signals go with it on the server's way out, and the last set of a signal
// to go puts back the signal's default action: a second Ctrl+C or SIGTERM then (a
// service manager's after `server stop`) would cut the end short, the process ended by
// the signal. It asks for the stop already under way, so one set that is never dropped
// holds both signals to the process's end; nothing ever asks it what it heard.
void hold_signals_to_the_end() {
  static auto* const context = new asio::io_context(1);
  static auto* const held = new asio::signal_set(*context, SIGINT, SIGTERM);
  (void)held;
}

// The moment the server is told to stop: Ctrl+C, SIGTERM or `server.stop`. Armed
// before any client can reach the server, so an early stop is kept; afterwards any
// number of callers can wait for it.
class StopGate {
 public:
  StopGate(asio::io_context& context, std::shared_ptr<ServerState> state)
      : strand_(asio::make_strand(context)),
        signals_(strand_, SIGINT, SIGTERM),
        gate_(strand_, asio::steady_timer::time_point::max()),
        state_(std::move(state)) {
    hold_signals_to_the_end();
  }

  StopGate(const StopGate&) = delete;
  StopGate& operator=(const StopGate&) = delete;

  void arm() {
    signals_.async_wait([this](boost::system::error_code failed, int) {
      if (!failed) stop();
    });
    asio::co_spawn(
        strand_,
        [this]() -> asio::awaitable<void> {
          co_await state_->shutdown->wait();
          stop();
        },
        asio::detached);
  }

  // Callable from any executor: the gate is only touched on its strand.
  async::Task<void> wait() {
    co_await asio::co_spawn(
        strand_,
        [this]() -> asio::awaitable<void> {
          if (stopped_) co_return;
          boost::system::error_code ended;
          co_await gate_.async_wait(asio::redirect_error(asio::use_awaitable, ended));
        },
        asio::use_awaitable);
  }

 private:
  // On the strand, at the first of the two.
  void stop() {
    if (stopped_) return;
    stopped_ = true;
    log::info(life_target, "shutting down");
    gate_.expires_at(asio::steady_timer::time_point::min());
  }

  asio::strand<asio::io_context::executor_type> strand_;
  asio::signal_set signals_;
  asio::steady_timer gate_;
  std::shared_ptr<ServerState> state_;
  bool stopped_ = false;
};

socket::Fd bind_http_port(std::uint16_t wanted) {
  try {
    return socket::listen_loopback(wanted);
  } catch (const Error&) {
    return with_context("binding a local port", [] { return socket::listen_loopback(0); });
  }
}

// Every connection takes a descriptor: the soft limit (often 1,024) goes up to what
// the system allows this process. A failure leaves the limit as it was.
void raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    log::warn(life_target, "could not raise the open file limit: {}", std::strerror(errno));
  }
}

// The store is built in memory the process touches for the first time; it takes about
// two and a half times the file's size.
std::shared_ptr<ServerState> load_in_large_pages(const std::filesystem::path& state_path) {
  std::error_code unknown;
  const std::uintmax_t size = fs::file_size(state_path, unknown);
  HeapInLargePages heap(unknown ? 0 : static_cast<std::size_t>(size * 5 / 2));
  return new_server_state(state_path);
}

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

std::uint16_t configured_http_port() {
  try {
    auto port = settings::setting_value("server.port");
    if (port && port->is_int64() && port->as_int64() >= 0 && port->as_int64() <= 65535) {
      return static_cast<std::uint16_t>(port->as_int64());
    }
    if (port && port->is_uint64() && port->as_uint64() <= 65535) return static_cast<std::uint16_t>(port->as_uint64());
  } catch (const Error&) {
  }
  return default_http_port;
}

std::string resolve_server_url(const std::optional<std::string>& configured, std::string_view local_url) {
  std::optional<std::string> candidate;
  if (const char* env = std::getenv("ZENIP_URL"); env != nullptr && text::is_valid_utf8(env) && !text::trim(env).empty()) {
    candidate = env;
  } else if (configured) {
    candidate = configured;
  } else {
    return std::string(local_url);
  }
  std::string url(text::trim(*candidate));
  while (!url.empty() && url.back() == '/') url.pop_back();
  std::string_view rest;
  if (url.starts_with("http://")) {
    rest = std::string_view(url).substr(7);
  } else if (url.starts_with("https://")) {
    rest = std::string_view(url).substr(8);
  } else {
    throw Error("the zenip url " + url + " has to start with http:// or https://");
  }
  if (rest.find('/') != std::string_view::npos) {
    throw Error("the zenip url " + url + " has to be an address without a path, like http://studio.local:4488");
  }
  return url;
}

void run_server(const RunOptions& options) {
  give_large_blocks_back_when_freed();
  read_clock_override();
  raise_descriptor_limit();
  const std::filesystem::path home = persist::ensure_home_dir();
  const std::filesystem::path socket_file = client::socket_path();
  client::prepare_socket_folder(socket_file);
  socket::Claim claim = socket::claim_socket_file(socket_file, home);

  socket::Fd http = bind_http_port(options.port.value_or(configured_http_port()));
  const std::uint16_t http_port = socket::local_port(http.get());
  const std::string local_url = "http://127.0.0.1:" + std::to_string(http_port);

  try {
    settings::load_config();
  } catch (const Error& error) {
    log::warn(life_target, "{}; the server starts with `url` of the file alone", error.message());
  }
  const std::string server_url = resolve_server_url(configured_url(), local_url);

  const std::filesystem::path state_path = persist::store_path();
  try {
    std::error_code ignored;
    settings::settle_migration_marker(fs::exists(state_path, ignored));
  } catch (const Error& error) {
    log::warn(life_target, "settings: {}", error.message());
  }
  std::shared_ptr<ServerState> state = load_in_large_pages(state_path);
  // A move of a book's files that a power cut stopped: the store follows what moved.
  try {
    settle_recorded_move(*state);
  } catch (const Error& error) {
    log::warn(life_target, "{}", error.message());
  }
  state->set_server_url(server_url);
  state->set_local_url(local_url);

  write_runtime_file(home, model::RuntimeInfo{static_cast<std::uint32_t>(::getpid()), http_port, server_url,
                                              local_url, socket_file, std::string(build::version), server_now()});

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  async::Runtime runtime(std::clamp(cores, 2u, 8u), 4);
  StopGate stop(runtime.context(), state);
  stop.arm();
  start_store_saver(state, runtime);
  notify::start_notifier(state, runtime);
  control::start_catalog_task(state, runtime);
  pushes::start_push_delivery(state, runtime);
  file_watcher::start_document_watcher(state, runtime);
  dictation::start_dictionary_builds(state, runtime);
  const auto review_watcher = start_review_watcher(state);
  start_watch_timers(state, runtime);
  search::start_warming_search_indexes(state, runtime);
  adopt_turned_down_pairs(home);
  // Logged before the socket answers: a client that reached the server finds it in the log.
  log::info(life_target, "zenip listening on {} as {} and {}", local_url, server_url, socket_file.string());
  socket::start_local_socket(runtime, claim.listener.release(), claim.token, state);

  std::promise<void> served;
  auto serving = served.get_future();
  int http_fd = http.release();
  auto serve = [&]() -> async::Task<void> {
    if (options.serve_http) {
      // Named, not a braced temporary inside the co_await: GCC 12 destroys such
      // temporaries twice, which here released the state once too often.
      HttpServing serving_http{state, &runtime, http_fd, [&stop] { return stop.wait(); }};
      co_await options.serve_http(std::move(serving_http));
    } else {
      // Held so the port stays this server's until it stops.
      socket::Fd held(http_fd);
      co_await stop.wait();
    }
  };
  asio::co_spawn(runtime.context(), serve(), [&served](std::exception_ptr failure) {
    if (failure) {
      served.set_exception(failure);
    } else {
      served.set_value();
    }
  });
  std::optional<Error> serving_failed;
  try {
    serving.get();
  } catch (...) {
    serving_failed = current_error();
  }

  // Previews waiting on hosts that never answer would hold the runtime's end.
  zenip::links::stop_fetches();
  // A dictionary build still running (its agent killed) ends before the server does.
  dictation::stop_dictionary_builds(*state);
  save_store_at_shutdown(*state);
  remove_quietly(socket_file);
  remove_quietly(home / settings::home_files::runtime);
  socket::drain_replies(std::chrono::seconds(2));
  runtime.stop();
  if (serving_failed) throw Error("http server failed", *serving_failed);
}

}  // namespace zenip::server::life
