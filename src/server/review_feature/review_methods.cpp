// The review family: review pages of branches and pull requests. Every method runs
// git, gh or file work, so each runs on the blocking pool; failures answer
// `git_missing` when git is missing, else `invalid_request`.
#include <boost/asio/awaitable.hpp>

#include "core/error.hpp"
#include "model/reviews/review_params.hpp"
#include "model/reviews/review_results.hpp"
#include "server/api/answer.hpp"
#include "server/api/pool_method.hpp"
#include "server/api/families.hpp"
#include "server/review_feature/review_diff.hpp"
#include "server/review_feature/review_done.hpp"
#include "server/review_feature/review_open.hpp"
#include "server/review_feature/review_show.hpp"
#include "server/review_feature/review_hand_back.hpp"
#include "server/review_feature/review_submit.hpp"
#include "server/review_feature/reviews.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

// This and the similar functions below give the operations the shape `pool_record` is used with:
// state and parameters in, one result record out.
model::ReviewOpenResult review_open(ServerState& state, const model::ReviewParams& params) {
  return handle_review_open(state, params);
}

model::ReviewShowResult review_show(ServerState& state, const model::ReviewParams& params) {
  // The parameter type is shared with `review.open`, which has no page yet, so the page is
  // optional there and must be checked here.
  if (!params.page) throw Error("review.show needs the page");
  return handle_review_show(state, params.document, *params.page);
}

model::ReviewTextResult review_text(ServerState& state, const model::ReviewFileParams& params) {
  auto found = review_of_page(state, params.document, params.page);
  // A missing path is passed on as an empty one. The review is read from the page on each call, so
  // an edited page takes effect at once.
  return {
      review_file_text(*state.features().git_choice.current(), found.review, params.commit, params.path.value_or(""))};
}

model::ReviewReadResult review_read(ServerState& state, const model::PullParams& params) {
  return {handle_review_read(state, params.document, params.page)};
}

model::ReviewDoneResult review_done(ServerState& state, const model::PullParams& params) {
  // Leaving `done` out means done; only an explicit false opens the review again.
  handle_review_done(state, params.document, params.page, params.done.value_or(true));
  return {};
}

// review.diff starts its background checks with the state's shared owner.
Handler review_diff() {
  return [](Call& call) -> async::Task<json::value> {
    // Parameters are read before the work goes to the pool, so malformed ones fail without taking
    // up a pool thread.
    auto params = read_params<model::ReviewFileParams>(call.params);
    auto state = call.state;
    // Capturing by reference works because the coroutine waits for the pool's answer: `params` and
    // `state` live in its frame until then. The background threads take their own copy of the
    // shared pointer.
    co_return co_await answer_on_pool(call, FailureCode::invalid_request, [&] {
      return write_entry_result<methods::review_diff>(handle_review_diff(state, params.document, params.page));
    });
  };
}

// review.submit answers `not_found` for an unknown session.
model::ReviewSubmitResult review_submit(ServerState& state, const model::HandBackParams& params) {
  return {handle_review_submit(state, params.session, params.note)};
}

}  // namespace

void add_review_methods(MethodTable& table) {
  // The only entry here that names its own failure code; the other `pool_record` entries use the
  // default.
  table.add(methods::review_submit, pool_record<methods::review_submit, review_submit, FailureCode::not_found>());
  // The handler already has the right shape, so it is registered without an adapter.
  table.add(methods::review_submit_page, pool_record<methods::review_submit_page, handle_review_submit_page>());
  table.add(methods::review_open, pool_record<methods::review_open, review_open>());
  table.add(methods::review_show, pool_record<methods::review_show, review_show>());
  // Called here to get the handler, while the others are given as template arguments.
  table.add(methods::review_diff, review_diff());
  table.add(methods::review_text, pool_record<methods::review_text, review_text>());
  table.add(methods::review_read, pool_record<methods::review_read, review_read>());
  table.add(methods::review_done, pool_record<methods::review_done, review_done>());
}

}  // namespace zenip::server::api
