// The document family: open, get, list, close and reopen, and the human's folds and
// reading place. Opening and reading load
// books and read files, so every one runs on the blocking pool. Lookups answer
// `not_found`; document.open's failures `invalid_request`.
#include <boost/asio/awaitable.hpp>
#include <map>

#include "model/documents/document_params.hpp"
#include "model/documents/document_results.hpp"
#include "model/server/server_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/api/frame.hpp"
#include "server/api/pool_method.hpp"
#include "server/documents/documents.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

// The lambda captures by reference. That holds because this coroutine waits for the pool's answer,
// which keeps `params` and `state` alive in its frame until the work is done.
async::Task<json::value> document_folds(Call& call) {
  auto params = read_params<model::FoldsParams>(call.params);
  // A handle of its own keeps the state alive for as long as the work on the pool runs.
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
    // The folds are moved out of `params`, so nothing after this call may read them. An unknown
    // document throws here and the answer below is not built.
    handle_document_folds(*state, params.target, params.page, std::move(params.folds));
    return write_entry_result<methods::document_folds>(model::DocumentKept{});
  });
}

// Works like the folds method: the reading place is moved into the handler, and the empty
// `DocumentKept` record is answered only when the handler did not throw.
async::Task<json::value> document_reading(Call& call) {
  auto params = read_params<model::ReadingParams>(call.params);
  auto state = call.state;
  co_return co_await answer_on_pool(call, FailureCode::not_found, [&] {
    handle_document_reading(*state, params.target, std::move(params.reading));
    return write_entry_result<methods::document_reading>(model::DocumentKept{});
  });
}

// A book's view holds every page and link: written straight to text.
async::Task<std::string> document_get(Call& call) {
  auto params = read_params<model::DocumentGetParams>(call.params);
  auto state = call.state;
  co_return co_await answer_text_on_pool(call, FailureCode::not_found, [&] {
    // The view is a copy built for this request, so marking its comments below leaves the store
    // untouched. Statuses are asked for here, though the view still omits them while their flag is
    // off.
    model::DocumentView view = document_view(*state, params.target, true);
    if (params.known) mark_known(view.comments, *params.known, {});
    return write_entry_result_text<methods::document_get>(view);
  });
}

// The handler returns nothing, so the record is made here. Its flag is fixed, and is reached only
// when the handler did not throw.
model::DocumentCloseResult close_document(ServerState& state, const model::TargetParams& params) {
  handle_document_close(state, params.target);
  return {true};
}

// The counterpart of closing: the same record, with the flag false once the document is open
// again.
model::DocumentCloseResult reopen_document(ServerState& state, const model::TargetParams& params) {
  handle_document_reopen(state, params.target);
  return {false};
}

}  // namespace

// Methods whose handler takes the whole parameter record go through the `pool_record` templates.
// The folds, reading and get methods have coroutines of their own because they take the parameters
// apart or work on the result first.
void add_document_methods(MethodTable& table) {
  table.add_written_task(methods::document_open, pool_record_written<methods::document_open, handle_document_open>());
  table.add_written_task(methods::document_get, document_get);
  table.add(methods::document_list, pool_record<methods::document_list, handle_document_list, FailureCode::not_found>());
  table.add(methods::document_close, pool_record<methods::document_close, close_document, FailureCode::not_found>());
  table.add(methods::document_reopen, pool_record<methods::document_reopen, reopen_document, FailureCode::not_found>());
  table.add(methods::document_folds, document_folds);
  table.add(methods::document_reading, document_reading);
}

}  // namespace zenip::server::api
