// The questions family: the human answers, drafts and sets aside the questions blocks
// agents write into pages and messages; agents close them. Each method but the
// reading of a message's blocks reads its record and runs its operation on the blocking
// pool.
#include <boost/asio/awaitable.hpp>

#include "model/questions/question_params.hpp"
#include "model/questions/question_results.hpp"
#include "server/api/pool_method.hpp"
#include "server/api/families.hpp"
#include "server/questions_feature/drafts.hpp"
#include "server/questions_feature/message_questions.hpp"
#include "server/questions_feature/open_questions.hpp"
#include "server/questions_feature/page_questions.hpp"
#include "server/permissions/unmatched_hooks.hpp"
#include "server/questions_feature/place.hpp"
#include "questions/questions_json.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {

namespace {

// Each branch returns its own type, QuestionsPageClosed for a page, and both must convert to the
// shared result. A request without a page goes to the message handler with no check of its target
// here.
model::QuestionsCloseResult questions_close(ServerState& state, const model::QuestionsCloseParams& params) {
  if (params.page) return close_page_questions_block(state, params);
  return handle_message_questions_close(state, params);
}

model::QuestionsDismissResult questions_dismiss(ServerState& state, const model::QuestionsDismissParams& params) {
  // Checked before the choice below, so the message handler is reached only with a conversation
  // set. When both are given, the page wins.
  if (!params.page && !params.comment) throw Error("dismiss needs a page or a conversation");
  if (params.page) return handle_page_questions_dismiss(state, params);
  return handle_message_questions_dismiss(state, params);
}

// The braces wrap the handler's bare value in the result record that the method answers with.
model::QuestionsOpenResult questions_open(ServerState& state, const model::QuestionsOpenParams& params) {
  return {handle_questions_open(state, params)};
}

// The caller's own tool session stands in for an identity that names none; empty ids
// count as none.
model::QuestionsPlaceResult questions_place(ServerState& state, const model::PlaceParams& params) {
  // Worked on as a copy because the parameters are const. A session already named by the caller is
  // kept, even when `session_id` names another.
  model::AgentIdentity caller = params.caller;
  if (!caller.session && params.session_id && !params.session_id->empty()) caller.session = params.session_id;
  std::optional<std::string> agent_id;
  if (params.agent_id && !params.agent_id->empty()) agent_id = params.agent_id;
  auto place = handle_questions_place(state, caller, agent_id);
  // A caller without a place gets a default result instead of an error, so the asking hook can
  // tell "not here" from a failed call.
  if (!place) {
    note_unmatched_hook(state, "ask-question", caller, "");
    return {};
  }
  // The values go in by position. The two flags and the neighbouring strings have like types, so a
  // swapped pair could compile and still answer wrongly.
  return {true, model::QuestionsPlace{std::move(place->session), std::move(place->name), place->lead, place->subagent,
                                      std::move(place->thread), std::move(place->title), std::move(place->document)}};
}

// Parses the body it is given and uses no server state, so it runs in the handler itself instead
// of on the pool. The lambda captures nothing, which matters for a coroutine: captures live in the
// closure object, not in the coroutine's frame.
Handler questions_read() {
  return [](Call& call) -> async::Task<json::value> {
    auto params = read_params<model::QuestionsReadParams>(call.params);
    co_return write_entry_result<methods::questions_read>(
        model::QuestionsReadResult{questions::read_questions_blocks(params.body)});
  };
}

// Answers with an empty record: the client learns that the draft call did not throw, and nothing
// more.
model::QuestionsDraftResult questions_draft(ServerState& state, const model::QuestionsDraftParams& params) {
  handle_questions_draft(state, params);
  return {};
}

}  // namespace

// Each method constant stands twice in a pooled entry, as the table key and as the template
// argument, and the two must agree. The local wrappers stand in where a page or message case has
// to be chosen or a result shaped; answer and send use their handlers directly.
void add_question_methods(MethodTable& table) {
  table.add(methods::questions_answer, pool_record<methods::questions_answer, handle_questions_answer>());
  table.add(methods::questions_dismiss, pool_record<methods::questions_dismiss, questions_dismiss>());
  table.add(methods::questions_draft, pool_record<methods::questions_draft, questions_draft>());
  table.add(methods::questions_close, pool_record<methods::questions_close, questions_close>());
  table.add(methods::questions_send, pool_record<methods::questions_send, handle_questions_send>());
  table.add(methods::questions_open, pool_record<methods::questions_open, questions_open>());
  table.add(methods::questions_place, pool_record<methods::questions_place, questions_place>());
  table.add(methods::questions_read, questions_read());
}

}  // namespace zenip::server::api
