#include "server/api/dispatch.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/log.hpp"
#include "server/api/answer.hpp"
#include "server/api/families.hpp"
#include "server/state/commit.hpp"
#include "server/state/journal.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

void MethodTable::add_row(const methods::Method& method, Row row) {
  if (!methods::in_catalogue(method)) {
    throw std::logic_error("the method `" + std::string(method.name) + "` is not in the catalogue");
  }
  if (!rows_.emplace(std::string(method.name), std::move(row)).second) {
    throw std::logic_error("the method `" + std::string(method.name) + "` has two rows");
  }
}

void MethodTable::add(const methods::Method& method, Handler handler) {
  add_row(method, Row{std::move(handler), {}, {}, {}});
}

void MethodTable::add_now(const methods::Method& method, ImmediateHandler handler) {
  add_row(method, Row{{}, std::move(handler), {}, {}});
}

void MethodTable::add_written(const methods::Method& method, WrittenHandler handler) {
  add_row(method, Row{{}, {}, std::move(handler), {}});
}

void MethodTable::add_written_task(const methods::Method& method, WrittenTaskHandler handler) {
  add_row(method, Row{{}, {}, {}, std::move(handler)});
}

std::vector<std::string_view> MethodTable::names() const {
  std::vector<std::string_view> out;
  out.reserve(rows_.size());
  for (const auto& [name, row] : rows_) out.push_back(name);
  return out;
}

const MethodTable::Row* MethodTable::find(std::string_view name) const {
  auto row = rows_.find(name);
  return row == rows_.end() ? nullptr : &row->second;
}

const MethodTable& method_table() {
  static const MethodTable table = [] {
    MethodTable t;
#define ZENIP_FAMILY(family, space) space::add_##family##_methods(t);
#define ZENIP_METHOD(name, ...)
#include "model/catalogue/methods.inc"
#undef ZENIP_FAMILY
#undef ZENIP_METHOD
    return t;
  }();
  return table;
}

async::Task<DispatchResult> dispatch_method(Call call) {
  const MethodTable::Row* row = method_table().find(call.method);
  if (row == nullptr) {
    co_return std::unexpected(ErrorBody{"unknown_method", "unknown method `" + call.method + "`"});
  }
  ErrorBody failed;
  std::exception_ptr fault;
  try {
    const std::uint64_t commits_before = call.state->commits.load(std::memory_order_acquire);
    MethodResult result;
    // The commit the answer waits for: a handler that runs on this thread alone is
    // watched for its own; one that may go on elsewhere waits for all made meanwhile.
    std::uint64_t wait_for = 0;
    bool own_only = false;
    if (row->written || row->now) {
      OwnCommits own;
      result = row->written ? MethodResult::written(row->written(call)) : row->now(call);
      wait_for = own.last();
      // Commits of other requests meanwhile still come first (in order), but their
      // failure is theirs to tell.
      if (wait_for == 0 && call.state->commits.load(std::memory_order_acquire) > commits_before) own_only = true;
      if (own_only) wait_for = call.state->commits.load(std::memory_order_acquire);
    } else {
      if (row->written_waits) {
        result = MethodResult::written(co_await row->written_waits(call));
      } else {
        result = co_await row->waits(call);
      }
      const std::uint64_t commits_after = call.state->commits.load(std::memory_order_acquire);
      if (commits_after > commits_before) wait_for = commits_after;
    }
    // A request that committed answers once its commit is on disk: what the caller is
    // told was taken survives a crash; when it cannot be written, the answer says so.
    // (A commit of another request in the meantime costs at most the same group's wait.)
    if (wait_for > 0) {
      if (Journal* journal = call.state->journal()) {
        if (own_only) {
          co_await journal->wait_settled(wait_for);
        } else {
          co_await journal->wait_durable(wait_for);
        }
      }
    }
    co_return result;
  } catch (const Error& error) {
    failed = failure_to_body(error);
  } catch (...) {
    fault = std::current_exception();
  }
  if (fault) {
    // A dropped request ends here; its caller wants no answer.
    auto cancelled = (co_await boost::asio::this_coro::cancellation_state).cancelled();
    if (cancelled != boost::asio::cancellation_type::none) std::rethrow_exception(fault);
    // Not a failure any handler means to give: a fault, answered and logged.
    try {
      std::rethrow_exception(fault);
    } catch (...) {
      failed = ErrorBody{"internal", current_error().message()};
    }
    log::error("zenip::server::api", "{} failed: {}", call.method, failed.message);
  }
  co_return std::unexpected(std::move(failed));
}

}  // namespace zenip::server::api
