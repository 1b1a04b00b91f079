// The questions family: the human answers, drafts and sets aside the questions blocks
// agents write into pages and messages; agents close them. Each method reads its record
// and runs its operation on the blocking pool.
#include <boost/asio/awaitable.hpp>
#include <fmt/format.h>

#include "model/question_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/questions/drafts.hpp"
#include "server/questions/message_questions.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

template <class Params, class Operation>
Handler questions_method(Operation operation) {
  return [operation](Call& call) -> async::Task<json::value> {
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                      [&] { return operation(*state, params); });
  };
}

json::value questions_close(ServerState& state, const model::QuestionsCloseParams& params) {
  if (params.page) throw Error("closing a page's questions block is not available yet; close it in the page");
  return handle_message_questions_close(state, params);
}

json::value questions_dismiss(ServerState& state, const model::QuestionsDismissParams& params) {
  if (!params.page && !params.comment) throw Error("dismiss needs a page or a conversation");
  if (params.page) {
    if (!params.document) throw Error("a page's questions need their document");
    if (!params.block) throw Error(fmt::format("which questions block of page `{}`?", *params.page));
    throw Error("setting aside a page's questions is not available yet; answer them in the page");
  }
  return handle_message_questions_dismiss(state, params);
}

json::value questions_draft(ServerState& state, const model::QuestionsDraftParams& params) {
  handle_questions_draft(state, params);
  return json::object{{"saved", true}};
}

}  // namespace

void add_question_methods(MethodTable& table) {
  table.add("questions.answer", questions_method<model::QuestionsAnswerParams>(handle_questions_answer));
  table.add("questions.dismiss", questions_method<model::QuestionsDismissParams>(questions_dismiss));
  table.add("questions.draft", questions_method<model::QuestionsDraftParams>(questions_draft));
  table.add("questions.close", questions_method<model::QuestionsCloseParams>(questions_close));
}

}  // namespace zenip::server::api
