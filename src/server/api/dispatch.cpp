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
  add_row(method, Row{std::move(handler), {}, {}});
}

void MethodTable::add_now(const methods::Method& method, ImmediateHandler handler) {
  add_row(method, Row{{}, std::move(handler), {}});
}

void MethodTable::add_written(const methods::Method& method, WrittenHandler handler) {
  add_row(method, Row{{}, {}, std::move(handler)});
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
    add_server_methods(t);
    add_clock_methods(t);
    add_events_methods(t);
    http::add_ui_methods(t);
    add_session_methods(t);
    add_document_methods(t);
    add_page_read_methods(t);
    add_resource_methods(t);
    add_live_methods(t);
    add_page_methods(t);
    add_folder_methods(t);
    add_start_methods(t);
    add_settings_methods(t);
    add_integration_methods(t);
    add_plugin_methods(t);
    add_diagram_methods(t);
    add_saving_methods(t);
    add_comment_methods(t);
    add_attachment_methods(t);
    add_permission_methods(t);
    add_question_methods(t);
    add_agent_methods(t);
    add_agent_control_methods(t);
    add_push_methods(t);
    add_review_methods(t);
    add_dictation_methods(t);
    links::add_link_methods(t);
    add_github_methods(t);
    add_session_agent_methods(t);
    add_progress_methods(t);
    add_queue_methods(t);
    add_watch_methods(t);
    add_tour_methods(t);
    add_search_methods(t);
    add_peek_methods(t);
    add_editor_methods(t);
    add_http_runner_methods(t);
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
      result = co_await row->waits(call);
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
