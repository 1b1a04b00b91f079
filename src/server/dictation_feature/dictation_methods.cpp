// The dictation and dictionary families: cleaning up a dictated transcript, telling a
// paste apart, learning word fixes and deciding rule questions, the rule list, each
// book's dictionary, and the settings transition of older installations. The work
// (agents, Jev, the rule book and word files) runs on the blocking pool; the state
// lock is held only to find and copy records.
#include <boost/asio/awaitable.hpp>

#include "core/log.hpp"
#include "dictation/cleanup.hpp"
#include "dictation/detection.hpp"
#include "dictation/dictionary_terms.hpp"
#include "dictation/learning.hpp"
#include "dictation/rule_answers.hpp"
#include "model/dictation/dictation_params.hpp"
#include "server/api/answer.hpp"
#include "server/api/blocking_call.hpp"
#include "server/api/dispatch.hpp"
#include "server/api/families.hpp"
#include "server/dictation_feature/book_terms.hpp"
#include "server/dictation_feature/rule_questions.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::api {
namespace {

namespace dict = zenip::dictation;
namespace md = model::dictation;
namespace sd = server::dictation;

constexpr std::string_view dictation_log = "zenip::server::dictation";

// Runs the work; any failure is answered with `code` and the failure's whole chain.
template <class Work>
auto failing_with(std::string_view code, Work&& work) -> decltype(work()) {
  try {
    return work();
  } catch (const Error& error) {
    // An error that already carries a body passes through unchanged, so a nested answer keeps its
    // own code; one without a body is rewrapped under `code`. Exceptions that are not an Error are
    // not caught here.
    if (error.body()) throw;
    throw api_error_text(code, error.message());
  }
}

async::Task<json::value> dictation_clean(Call& call) {
  auto params = read_params<md::CleanParams>(call.params);
  auto state = call.state;
  // The work captures `params` and `state` by reference. Both are locals of the coroutine, so they
  // stay in place while it is suspended at the co_await.
  json::value answer = co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    std::vector<std::string> vocabulary;
    // Without a document the vocabulary stays empty and the answer reports a size of 0.
    if (params.document) vocabulary = sd::document_vocabulary(*state, *params.document);
    std::vector<std::string> context;
    if (params.conversation) context = sd::recent_conversation_texts(*state, *params.conversation, 3);
    // `before` always goes last, even when it is empty. A conversation with five texts gives texts
    // 3, 4 and 5 and then `before`; without a conversation it is the only entry.
    context.push_back(params.before);
    // Only the cleaning itself is wrapped: a failure while the vocabulary or the context is
    // gathered does not get the dictation_failed code.
    auto cleaned = failing_with("dictation_failed", [&] {
      return dict::clean_dictation(params.text, vocabulary, context, *state->features().jira_site);
    });
    // The last field is the number of vocabulary words offered to the cleaning, not the number it
    // used.
    return write_entry_result<methods::dictation_clean>(md::CleanAnswer{std::move(cleaned.text), cleaned.unmarked, vocabulary.size()});
  });
  co_return answer;
}

async::Task<json::value> dictation_detect(Call& call) {
  auto params = read_params<md::DetectParams>(call.params);
  json::value answer = co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    auto result = dict::detect_dictation(params.text);
    return write_entry_result<methods::dictation_detect>(md::DetectAnswer{result.dictation, result.via, result.score});
  });
  co_return answer;
}

// Notes what learning found on the message it came from; failures are only logged.
void note_learning(ServerState& state, const md::LearnParams& params, const dict::LearnResult& result) {
  // Notices and questions hang on a message within a conversation, so both ids are needed; with
  // either one missing the learning still stands but leaves no trace.
  if (!params.origin.conversation || !params.origin.message) return;
  const auto& conversation = *params.origin.conversation;
  const auto& message = *params.origin.message;
  // The notice and the questions are posted in separate try blocks, so a failure to post the
  // notice does not keep the questions from being asked. Each block may end up with an empty list,
  // which the function it calls ignores.
  try {
    std::vector<md::Replacement> rules;
    for (const auto& rule : result.learned) rules.push_back({rule.heard, rule.correct});
    sd::post_rule_notice(state, conversation, message, model::NoticeKind::learned, rules);
  } catch (const Error& error) {
    log::warn(dictation_log, "could not note the learned rules: {}", error.message());
  }
  try {
    std::vector<md::RuleQuestion> questions;
    // The question stores the message id because a later decision is matched on it together with
    // the two words.
    for (const auto& q : result.questions) questions.push_back({message, q.heard, q.correct, q.score, q.ambiguous});
    sd::add_rule_questions(state, conversation, questions);
  } catch (const Error& error) {
    log::warn(dictation_log, "could not ask about the rules: {}", error.message());
  }
}

async::Task<json::value> dictation_learn(Call& call) {
  auto params = read_params<md::LearnParams>(call.params);
  auto state = call.state;
  json::value answer = co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    auto result = failing_with("dictation_failed", [&] {
      return dict::learn_dictation_rules(params.cleaned, params.sent, params.dictated);
    });
    // This runs after learning has succeeded. An Error in it is logged and swallowed, so the
    // caller still gets the full result.
    note_learning(*state, params, result);
    return write_entry_result<methods::dictation_learn>(result);
  });
  co_return answer;
}

// Records the answer in the rule book; on failure the question goes back.
std::optional<md::LearnedRule> apply_answer(ServerState& state, const md::DecideParams& params,
                                            const md::RuleQuestion& question) {
  // By now handle_dictation_decide has taken the question off its conversation, so a failure here
  // would lose it unless it were added again.
  try {
    return dict::record_rule_answer(question.heard, question.correct, question.score, question.ambiguous, params.take);
  } catch (const Error& error) {
    // The inner try keeps a second failure from replacing the first: the caller is told why
    // recording the answer failed, not why the question could not be put back.
    try {
      sd::add_rule_questions(state, params.conversation, {question});
    } catch (const Error&) {
      // the conversation is gone: nothing to put it back on
    }
    throw api_error_text("dictation_failed", error.message());
  }
}

void note_answer(ServerState& state, const md::DecideParams& params, const md::RuleQuestion& question,
                 const std::optional<md::LearnedRule>& rule) {
  // Three outcomes: taken with a rule returned posts `learned`, taken without one posts nothing,
  // and declined posts `not_learned`, whatever `rule` holds.
  if (params.take && !rule) return;
  auto kind = params.take ? model::NoticeKind::learned : model::NoticeKind::not_learned;
  try {
    sd::post_rule_notice(state, params.conversation, params.message, kind, {{question.heard, question.correct}});
  } catch (const Error& error) {
    log::warn(dictation_log, "could not note the answer about the rule: {}", error.message());
  }
}

async::Task<json::value> dictation_decide(Call& call) {
  auto params = read_params<md::DecideParams>(call.params);
  auto state = call.state;
  json::value answer = co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    // The order matters: the question is taken off first, then the answer is recorded, then the
    // notice is posted. A repeated answer to the same question therefore finds nothing and gets
    // the empty DecideAnswer below, without recording twice.
    auto question = failing_with("dictation_failed", [&] {
      return sd::handle_dictation_decide(*state, params.conversation, params.message, params.heard, params.correct);
    });
    if (!question) return write_entry_result<methods::dictation_decide>(md::DecideAnswer{});
    auto rule = apply_answer(*state, params, *question);
    note_answer(*state, params, *question, rule);
    return write_entry_result<methods::dictation_decide>(md::DecideAnswer{rule});
  });
  co_return answer;
}

// A plain function instead of a coroutine, registered with add_now: it lists the rules within the
// call itself and does not go through answer_on_pool. It takes no parameters from the call.
json::value dictation_rules(Call&) {
  auto rules = failing_with("internal", [] { return dict::list_rules(); });
  return write_entry_result<methods::dictation_rules>(md::RulesAnswer{std::move(rules)});
}

async::Task<json::value> dictation_rules_delete(Call& call) {
  auto params = read_params<md::DeleteParams>(call.params);
  json::value answer = co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    // A rule is named by heard, correct and kind together. The answer is the list that delete_rule
    // returns, in the same record dictation_rules answers with.
    auto rules = failing_with("internal", [&] { return dict::delete_rule({params.heard, params.correct, params.kind}); });
    return write_entry_result<methods::dictation_rules_delete>(md::RulesAnswer{std::move(rules)});
  });
  co_return answer;
}

// One handler for the four dictionary methods, told apart by name.
async::Task<json::value> dictionary_method(Call& call) {
  // One parameter record serves the four methods: add and delete use `term`, edit uses `from` and
  // `to`, and list needs only `document`.
  auto params = read_params<md::TermParams>(call.params);
  auto state = call.state;
  std::string method = call.method;
  json::value answer = co_await answer_on_pool(call, FailureCode::invalid_request, [&]() -> json::value {
    // The dictionary is reached through the open document's book, so both lookups must succeed
    // before anything is changed.
    auto book = sd::book_of_document(*state, params.document);
    if (!book) throw api_error_text("not_found", params.document + " is no open book");
    auto dictionary = dict::dictionary_of_book(book->folder);
    if (!dictionary) throw api_error("internal", "no zenip home");
    // At most one of these three names matches. The list method matches none of them and falls
    // through to the listing, which is read after the change and so already reflects it.
    if (method == methods::dictionary_add.name) dict::add_dictionary_term(*dictionary, params.term);
    if (method == methods::dictionary_edit.name) dict::edit_dictionary_term(*dictionary, params.from, params.to);
    if (method == methods::dictionary_delete.name) dict::delete_dictionary_term(*dictionary, params.term);
    md::DictionaryAnswer listing{book->title, dict::dictionary_word_file(*dictionary).string(), {}};
    for (auto& term : dict::list_dictionary_terms(*dictionary)) listing.terms.push_back({std::move(term.term), term.added});
    // The four answer the same record: the book's dictionary after the change.
    return write_entry_result<methods::dictionary_list>(listing);
  });
  co_return answer;
}

}  // namespace

void add_dictation_methods(MethodTable& table) {
  table.add(methods::dictation_clean, dictation_clean);
  table.add(methods::dictation_detect, dictation_detect);
  table.add(methods::dictation_learn, dictation_learn);
  table.add(methods::dictation_decide, dictation_decide);
  table.add_now(methods::dictation_rules, dictation_rules);
  table.add(methods::dictation_rules_delete, dictation_rules_delete);
  // These four share a handler that branches on the method name. Another method added to this loop
  // without a branch there would merely list the dictionary.
  for (const auto* method :
       {&methods::dictionary_list, &methods::dictionary_add, &methods::dictionary_edit, &methods::dictionary_delete}) {
    table.add(*method, dictionary_method);
  }
}

}  // namespace zenip::server::api
