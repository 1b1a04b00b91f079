// The questions family: the human answers, drafts and sets aside the questions blocks
// agents write into pages and messages; agents close them. Each method reads its record
// and runs its operation on the blocking pool.
#include <boost/asio/awaitable.hpp>
#include <fmt/format.h>

#include "core/record.hpp"
#include "model/question_params.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/families.hpp"
#include "server/questions/drafts.hpp"
#include "server/questions/message_questions.hpp"
#include "server/questions/open_questions.hpp"
#include "server/questions/page_questions.hpp"
#include "server/agents/unmatched_hooks.hpp"
#include "server/questions/place.hpp"
#include "questions/questions_json.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

// Turns an operation that takes the state and a record into a handler. `Params` can't be deduced
// from the operation and has to be named at each use; `Operation` is deduced.
template <class Params, class Operation>
Handler questions_method(Operation operation) {
  return [operation](Call& call) -> async::Task<json::value> {
    // Read before the pool is entered, so parameters that do not fit the record fail without
    // taking up a blocking thread.
    auto params = read_params<Params>(call.params);
    auto state = call.state;
    // The inner lambda captures by reference. That holds because `params` and the local `state`
    // live in the coroutine's frame, which stays in place while this await is suspended.
    co_return co_await answer_on_pool(call, FailureCode::invalid_request,
                                      [&] { return operation(*state, params); });
  };
}

// A page decides the case, even when other members are set too.
json::value questions_close(ServerState& state, const model::QuestionsCloseParams& params) {
  if (params.page) return close_page_questions_block(state, params);
  return handle_message_questions_close(state, params);
}

json::value questions_dismiss(ServerState& state, const model::QuestionsDismissParams& params) {
  // Checked first, so the message case below is reached only with a conversation given. With both
  // given, the page wins.
  if (!params.page && !params.comment) throw Error("dismiss needs a page or a conversation");
  if (params.page) return handle_page_questions_dismiss(state, params);
  return handle_message_questions_dismiss(state, params);
}

// With no open blocks the answer is still an object, with an empty `blocks` array.
json::value questions_open(ServerState& state, const model::QuestionsOpenParams& params) {
  json::array blocks;
  for (const auto& entry : handle_questions_open(state, params)) blocks.push_back(record::to_value(entry));
  return json::object{{"blocks", std::move(blocks)}};
}

// The caller's own tool session stands in for an identity that names none; empty ids
// count as none.
json::value questions_place(ServerState& state, const model::PlaceParams& params) {
  // A copy, because the identity may be completed below and `params` is const. An identity without
  // a session and a session_id of "s1" gives "s1"; a session that is already named stays.
  model::AgentIdentity caller = params.caller;
  if (!caller.session && params.session_id && !params.session_id->empty()) caller.session = params.session_id;
  std::optional<std::string> agent_id;
  if (params.agent_id && !params.agent_id->empty()) agent_id = params.agent_id;
  auto place = handle_questions_place(state, caller, agent_id);
  // Finding no place is an ordinary answer, not a failure: the hook is noted with the completed
  // identity and the caller gets `handled` false.
  if (!place) {
    note_unmatched_hook(state, "ask-question", caller, "");
    return json::object{{"handled", false}};
  }
  // Every member is written, null when it has no value.
  auto text_or_null = [](const std::optional<std::string>& text) { return text ? json::value(*text) : json::value(); };
  json::object written{{"session", place->session}, {"name", place->name},
                       {"lead", place->lead},       {"subagent", place->subagent},
                       {"thread", text_or_null(place->thread)}, {"title", text_or_null(place->title)},
                       {"document", text_or_null(place->document)}};
  return json::object{{"handled", true}, {"place", std::move(written)}};
}

// Built without questions_method because it needs neither the state nor the pool: it parses the
// text it was sent and awaits nothing.
Handler questions_read() {
  return [](Call& call) -> async::Task<json::value> {
    auto params = read_params<model::QuestionsReadParams>(call.params);
    co_return json::object{{"blocks", questions::read_questions_blocks(params.body)}};
  };
}

// Supplies the JSON result that questions_method needs from an operation. If saving throws,
// `saved` is never reported.
json::value questions_draft(ServerState& state, const model::QuestionsDraftParams& params) {
  handle_questions_draft(state, params);
  return json::object{{"saved", true}};
}

}  // namespace

// Operations that already take the state and their record and return JSON are passed as they are;
// the others go through the adapters above. The record named in angle brackets must be the one its
// operation takes.
void add_question_methods(MethodTable& table) {
  table.add(methods::questions_answer, questions_method<model::QuestionsAnswerParams>(handle_questions_answer));
  table.add(methods::questions_dismiss, questions_method<model::QuestionsDismissParams>(questions_dismiss));
  table.add(methods::questions_draft, questions_method<model::QuestionsDraftParams>(questions_draft));
  table.add(methods::questions_close, questions_method<model::QuestionsCloseParams>(questions_close));
  table.add(methods::questions_send, questions_method<model::QuestionsSendParams>(handle_questions_send));
  table.add(methods::questions_open, questions_method<model::QuestionsOpenParams>(questions_open));
  table.add(methods::questions_place, questions_method<model::PlaceParams>(questions_place));
  table.add(methods::questions_read, questions_read());
}

}  // namespace zenip::server::api
