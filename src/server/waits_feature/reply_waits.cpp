// The wait conditions of a reply: read and checked at once before its commit.
#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "questions/questions_block.hpp"
#include "server/documents/questions_lookups.hpp"
#include "server/state/clock.hpp"
#include "server/state/lookups.hpp"
#include "server/waits_feature/conditions.hpp"
#include "server/statuses/wait_flag.hpp"
#include "book/book_cache.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// "answers <page> <block>" for the first reference to a page's questions block that
// still has open questions: an agent that says in words that it waits on the human's
// answers there waits for exactly that.
std::optional<std::string> implicit_answers_text(ServerState& state, const model::Document& document,
                                                 const std::vector<model::Reference>& refs) {
  // Pages and their questions blocks exist for the "book" format, so a document of another format
  // gives no implicit condition.
  if (document.format != "book") return std::nullopt;
  for (const auto& ref : refs) {
    const auto* block = std::get_if<model::AnchorBlock>(&ref.anchor);
    // A reference must name both a page and a block, as the condition text is built from the two.
    if (!ref.page || block == nullptr) continue;
    std::optional<std::string> text;
    try {
      text = page_questions_block_text(render_book_page(state, document, *ref.page), block->block);
    } catch (...) {
      // A page that cannot be rendered is passed over and the next reference tried, so a stale
      // reference does not make the reply fail.
      continue;
    }
    if (text && questions::open_questions_summary(*text)) return fmt::format("answers {} {}", *ref.page, block->block);
  }
  return std::nullopt;
}

// "<name> <value>" for each property condition whose value the book does not offer
// for that property.
std::vector<std::string> undeclared_property_values(ServerState& state, const model::Document& document,
                                                    const std::vector<model::Condition>& conditions) {
  std::vector<std::string> out;
  std::shared_ptr<const book::Book> book;
  bool loaded = false;
  for (const auto& condition : conditions) {
    const auto* property = std::get_if<model::AwaitedProperty>(&condition.awaited);
    if (property == nullptr) continue;
    if (!loaded && document.format == "book") {
      try {
        book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
      } catch (...) {
        book.reset();
      }
      // Set after a failed load too, so the book is tried once however many property conditions
      // there are. With no book, each property condition ends up in the result.
      loaded = true;
    }
    bool offered = false;
    if (book) {
      for (const auto& declared : book->outline.properties) {
        if (!declared.declared || declared.name != property->name) continue;
        // The value must equal an option exactly. Options add up over declarations of the same
        // name, so one match in any of them is enough.
        for (const auto& option : declared.options) offered = offered || option == property->value;
      }
    }
    if (!offered) out.push_back(fmt::format("{} {}", property->name, property->value));
  }
  return out;
}

}  // namespace

ReplyWaits reply_wait_conditions(ServerState& state, const ReplyWaitRequest& request) {
  ReplyWaits waits;
  if (!request.agent_author) return waits;
  if (!wait_conditions_on()) {
    // With the flag off, conditions asked for outright are an error the caller sees, while waiting
    // that is merely told in words is dropped without one.
    if (!request.until.empty()) throw Error(std::string(wait_flag_off_message));
    return waits;
  }
  WaitContext context;
  context.document = *request.document;
  context.thread = request.thread;
  if (request.session_id) context.session = session_by_id(state, *request.session_id);
  context.agent = request.collaborator;
  context.working_folder = request.working_folder;

  std::optional<std::string> waiting;
  // Text of blanks alone counts as not waiting.
  if (request.waiting && !text::trim(*request.waiting).empty()) waiting = std::string(text::trim(*request.waiting));

  std::vector<std::string> texts = request.until;
  // Conditions the agent gave itself win: the references are searched only when it gave none but
  // says that it waits.
  if (texts.empty() && waiting && request.refs != nullptr) {
    if (auto implicit = implicit_answers_text(state, *request.document, *request.refs)) texts.push_back(*implicit);
  }
  const time::Timestamp now = server_now();
  for (const auto& raw : texts) {
    model::Condition condition;
    condition.text = std::string(text::trim(raw));
    condition.awaited = parse_wait_condition(state, condition.text, context, now);
    // `now` is passed both as the start of the wait and as the time of the check, since the reply
    // is not stored yet. A condition that holds already is stored as met, so the reply never
    // becomes a pending wait.
    if (auto check = check_wait_condition(state, condition, context, now, now)) {
      condition.met = check->text;
      // Keeps the time from lying after this check: with `now` at 100, a check that says 105 is
      // stored as 100, one that says 90 stays 90.
      condition.met_at = std::min(check->at, now);
    }
    waits.conditions.push_back(std::move(condition));
  }
  waits.undeclared = undeclared_property_values(state, *request.document, waits.conditions);
  // The free words are handed back only when no condition came of them, so a reply carries one or
  // the other.
  if (waits.conditions.empty()) waits.waiting = waiting;
  return waits;
}

}  // namespace zenip::server
