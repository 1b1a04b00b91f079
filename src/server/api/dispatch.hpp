#pragma once
// The method table: the one place where a method name becomes a handler. The local
// socket and the HTTP route `/api/rpc` both call dispatch_method, so every method
// answers the same on both.
//
// Contract for a transport:
//   - screen the request first as the transport must (the socket: unreadable lines,
//     is_human_only_method, refused_on_socket, `app.key`), then
//     `co_await dispatch_method(std::move(call))` with a named Call (GCC 12 destroys a
//     braced temporary inside a co_await twice);
//   - the answer is the method's JSON result or the ErrorBody to send under `error`;
//     dispatch_method never throws (a failure inside is an ErrorBody).
//   - it may wait as long as the method needs (`events.wait` up to an hour); a
//     transport that sees its caller go fires Call::caller_gone (never Asio
//     cancellation), which ends the waits that end with their caller, and
//     Call::caller_left for the waits that run on to their own end.
//   - a name that is not in the table answers `unknown_method` "unknown method `x`"
//     without looking at the params; names are matched byte for byte.
//
// Contract for a method family: one file, one function that adds its rows, each against
// the method's entry in the catalogue (model/catalogue/methods.hpp), which declares every method
// once; a row for anything else, or a second row for one method, is refused:
//   void add_clock_methods(MethodTable& table) {
//     table.add_now(methods::clock_show, [](Call& call) { ... return json::value; });
//     table.add(methods::events_wait, [](Call& call) -> async::Task<json::value> { ... });
//     table.add_written(methods::status, [](Call& call) { return write_entry_result_text<methods::status>(...); });
//   }
// its family a ZENIP_FAMILY line of the catalogue's list (model/catalogue/methods.inc), from
// which families.hpp declares it and method_table() (dispatch.cpp) calls it. A
// handler reads its record with read_params<T>(call.params) (answer.hpp), which
// answers `invalid_params`; methods without parameters never look at them. It
// returns its result written with write_entry_result (or a JSON value it built) and fails
// by throwing: api_error / not_found_error for its own codes, any other Error for
// `invalid_request`. Handlers run concurrently on the I/O threads: blocking work goes
// to call.runtime->run_blocking, and the state lock is never held across a co_await.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <vector>

#include "core/json.hpp"
#include "model/catalogue/methods.hpp"
#include "server/api/rpc.hpp"
#include "server/async/signal.hpp"
#include "server/async/task.hpp"

namespace zenip::server {
class ServerState;
namespace async {
class Runtime;
}
}  // namespace zenip::server

namespace zenip::server::api {

// Which way the request came in.
enum class Channel { socket, http };

// Fired by the transport when the caller is gone (the socket's connection ended).
// As Call::caller_gone: `permission.ask` races its wait against it and then answers
// nothing anyone reads. As Call::caller_left: the waits that run on to their own end
// (`events.wait`, a setting's consent) drop what shows someone waits on them.
struct CallerGone {
  std::atomic<bool> gone{false};
  async::WakeSignal signal;  // keeps the wake when nobody waits yet
  void fire() {
    gone.store(true);
    signal.notify_one();
  }
};

struct Call {
  std::shared_ptr<ServerState> state;
  async::Runtime* runtime = nullptr;  // its blocking pool serves the handlers
  std::string method;                 // as received
  json::value params;                 // null when the request had none
  Channel channel = Channel::socket;
  std::shared_ptr<CallerGone> caller_gone;  // none: the caller stays to the end
  // Fired when the caller's connection stops carrying requests while this one goes
  // on: its reply may still be read (a client that only closed its sending side), so
  // the call ends with its own work, but the marks that say someone waits go (the
  // listener count, a permission request's watch). None: the caller stays.
  std::shared_ptr<CallerGone> caller_left;
};

using Handler = std::function<async::Task<json::value>(Call&)>;
using ImmediateHandler = std::function<json::value(Call&)>;
// An immediate handler that gives its result as compact JSON text (write_entry_result_text).
using WrittenHandler = std::function<std::string(Call&)>;
// A method that may wait and gives its result as compact JSON text: a large answer (a
// whole book's outline) is written once, with no value tree built beside it.
using WrittenTaskHandler = std::function<async::Task<std::string>(Call&)>;

class MethodTable {
 public:
  // A method that may wait; its coroutine runs on the request's task.
  void add(const methods::Method& method, Handler handler);
  // A method that answers at once, without waiting: called on the request's task
  // directly, with no coroutine of its own.
  void add_now(const methods::Method& method, ImmediateHandler handler);
  // The same for a method that writes its result straight to text.
  void add_written(const methods::Method& method, WrittenHandler handler);
  // A method that may wait and writes its result straight to text.
  void add_written_task(const methods::Method& method, WrittenTaskHandler handler);
  // Each fails (std::logic_error, naming the method) for a method that is not an entry
  // of the catalogue or has a row already.

  // One method's handler: exactly one of the four is set.
  struct Row {
    Handler waits;
    ImmediateHandler now;
    WrittenHandler written;
    WrittenTaskHandler written_waits;
  };
  const Row* find(std::string_view name) const;
  std::size_t size() const { return rows_.size(); }
  // The names of the rows, in no order.
  std::vector<std::string_view> names() const;

 private:
  void add_row(const methods::Method& method, Row row);

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, Row, NameHash, std::equal_to<>> rows_;
};

// Every method of this build, built on first use.
const MethodTable& method_table();

async::Task<DispatchResult> dispatch_method(Call call);

}  // namespace zenip::server::api
