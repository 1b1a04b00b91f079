// The review family: review pages of branches and pull requests. Every method runs
// git, gh or file work, so each runs on the blocking pool; failures answer
// `git_missing` when git is missing, else `invalid_request`.
#include <boost/asio/awaitable.hpp>

#include "core/error.hpp"
#include "model/review_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/reviews/review_diff.hpp"
#include "server/reviews/review_done.hpp"
#include "server/reviews/review_open.hpp"
#include "server/reviews/review_show.hpp"
#include "server/reviews/review_hand_back.hpp"
#include "server/reviews/review_submit.hpp"
#include "server/reviews/reviews.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

// The shape shared by the plain review methods: ordinary blocking code that returns its answer or
// throws.
template <class Params>
using ReviewOperation = std::function<json::value(const std::shared_ptr<ServerState>&, const Params&)>;

// Wraps a blocking operation as a handler: the parameters are read first, then the operation runs
// on the pool, with its failures answered under `invalid_request`.
template <class Params>
Handler review_method(ReviewOperation<Params> operation) {
  // The coroutine reads `operation` from this closure after it has been suspended, so the stored
  // handler must outlive every call it started.
  return [operation](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    // The work refers to `state` and `params` in the coroutine's frame. That holds because the
    // frame waits here until the answer is there; work started without waiting would need its own
    // copies.
    co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                      [&] { return operation(state, params); });
  };
}

json::value review_open(const std::shared_ptr<ServerState>& state, const model::ReviewParams& params) {
  return handle_review_open(*state, params);
}

json::value review_show(const std::shared_ptr<ServerState>& state, const model::ReviewParams& params) {
  // `review.open` takes the same parameter type, where the page is optional, so its presence has
  // to be checked here.
  if (!params.page) throw Error("review.show needs the page");
  return handle_review_show(*state, params.document, *params.page);
}

// Hands on the shared pointer itself, where the other operations pass a plain reference to the
// state.
json::value review_diff(const std::shared_ptr<ServerState>& state, const model::ReviewFileParams& params) {
  return handle_review_diff(state, params.document, params.page);
}

json::value review_text(const std::shared_ptr<ServerState>& state, const model::ReviewFileParams& params) {
  auto found = review_of_page(*state, params.document, params.page);
  return json::object{{"text", review_file_text(found.review, params.commit, params.path.value_or(""))}};
}

json::value review_read(const std::shared_ptr<ServerState>& state, const model::PullParams& params) {
  return json::object{{"reviewed", handle_review_read(*state, params.document, params.page)}};
}

json::value review_done(const std::shared_ptr<ServerState>& state, const model::PullParams& params) {
  // Leaving `done` out counts as true, so only an explicit false passes false. The constant answer
  // below is reached only when nothing was thrown.
  handle_review_done(*state, params.document, params.page, params.done.value_or(true));
  return json::object{{"ok", true}};
}

json::value review_submit_page(const std::shared_ptr<ServerState>& state, const model::SubmitParams& params) {
  return write_result(handle_review_submit_page(*state, params));
}

// review.submit answers `not_found` for an unknown session.
async::Task<json::value> review_submit(Call& call) {
  // Written out as a handler of its own because `review_method` fixes the failure code at
  // `invalid_request`.
  auto params = read_params<model::HandBackParams>(call.params);
  auto state = call.state;
  // Moving this function into the pool call moves only its references; `params` and `state` stay
  // in this frame, which must wait for the work to end.
  std::function<json::value()> work = [&] {
    return json::value(json::object{{"open_comments", handle_review_submit(*state, params.session, params.note)}});
  };
  co_return co_await answer_on_pool(call, FailureCode::not_found, std::move(work));
}

}  // namespace

// The parameter type is spelled out for each entry because it cannot be deduced from a function
// name passed as a `std::function`. It must match the operation's second parameter.
// `review_submit` already is a handler and goes in unwrapped.
void add_review_methods(MethodTable& table) {
  table.add(methods::review_submit, review_submit);
  table.add(methods::review_submit_page, review_method<model::SubmitParams>(review_submit_page));
  table.add(methods::review_open, review_method<model::ReviewParams>(review_open));
  table.add(methods::review_show, review_method<model::ReviewParams>(review_show));
  table.add(methods::review_diff, review_method<model::ReviewFileParams>(review_diff));
  table.add(methods::review_text, review_method<model::ReviewFileParams>(review_text));
  table.add(methods::review_read, review_method<model::PullParams>(review_read));
  table.add(methods::review_done, review_method<model::PullParams>(review_done));
}

}  // namespace zenip::server::api
