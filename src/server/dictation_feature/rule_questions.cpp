/*
 * Keeps the rule questions and notices of conversations and reads the texts and words a clean-up
 * needs. Changes run inside commit_state_events, where a conversation is found, edited and then
 * queued as an update. A question is added once, taken off when it is decided, and may be added
 * again if recording the decision fails. The readers copy what they need and filter it afterwards.
 */
#include "server/dictation_feature/rule_questions.hpp"

#include <algorithm>
#include <set>

#include "core/error.hpp"
#include "core/unicode_case.hpp"
#include "dictation/word_files.hpp"
#include "server/dictation_feature/book_terms.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server::dictation {
namespace {

using model::dictation::Replacement;
using model::dictation::RuleQuestion;

// The pointer leads into the store's own list, so it must not be used once the store is released
// or the list changes.
model::Comment* find_thread(Store& store, std::string_view id) {
  auto found = std::ranges::find_if(store.comments, [&](const model::Comment& c) { return c.id == id; });
  return found == store.comments.end() ? nullptr : &*found;
}

// For changes that make no sense without their conversation; find_thread suits callers that treat
// a missing one as nothing to do.
model::Comment& require_thread(Store& store, std::string_view id) {
  auto* thread = find_thread(store, id);
  if (thread == nullptr) throw Error("no conversation " + std::string(id));
  return *thread;
}

// Call this after the edits, so that the event shows the conversation as changed.
void queue_thread(ChangeList& changes, const model::Comment& thread) {
  changes.push(thread.session_id, thread.document_id, model::CommentUpdated{thread});
}

std::vector<std::string> dictionary_words_of_book(const std::filesystem::path& root) {
  auto dictionary = zenip::dictation::dictionary_of_book(root);
  if (!dictionary) return {};
  return zenip::dictation::read_term_lines(zenip::dictation::dictionary_word_file(*dictionary));
}

}  // namespace

bool rule_question_matches(const RuleQuestion& question, std::string_view heard, std::string_view correct) {
  // A question with heard "Jason" and correct "JSON" matches "jason" and "JSON", but not "jason"
  // and "Json".
  return question.correct == correct && text::unicode_lower(question.heard) == text::unicode_lower(heard);
}

std::optional<RuleQuestion> handle_dictation_decide(ServerState& state, std::string_view conversation,
                                                    std::string_view message, std::string_view heard,
                                                    std::string_view correct) {
  return commit_state_events(state, [&](Store& store, ChangeList& changes) -> std::optional<RuleQuestion> {
    auto* thread = find_thread(store, conversation);
    if (thread == nullptr) return std::nullopt;
    auto found = std::ranges::find_if(thread->rule_questions, [&](const RuleQuestion& q) {
      return q.message == message && rule_question_matches(q, heard, correct);
    });
    if (found == thread->rule_questions.end()) return std::nullopt;
    // Copied before the sweep, because erasing from this same list invalidates `found`.
    RuleQuestion taken = *found;
    // The sweep ignores the message: one decision settles the same word pair wherever it was
    // asked, and only conversations that lost a question send an update.
    for (auto& each : store.comments) {
      auto removed = std::erase_if(each.rule_questions,
                                   [&](const RuleQuestion& q) { return rule_question_matches(q, heard, correct); });
      if (removed > 0) queue_thread(changes, each);
    }
    return taken;
  });
}

void add_rule_questions(ServerState& state, std::string_view conversation, const std::vector<RuleQuestion>& questions) {
  if (questions.empty()) return;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto& thread = require_thread(store, conversation);
    for (const auto& question : questions) {
      // The check sees questions pushed earlier in this loop, so repeats within the input are
      // dropped too.
      bool held = std::ranges::any_of(thread.rule_questions, [&](const RuleQuestion& q) {
        return q.message == question.message && rule_question_matches(q, question.heard, question.correct);
      });
      if (!held) thread.rule_questions.push_back(question);
    }
    queue_thread(changes, thread);
  });
}

void post_rule_notice(ServerState& state, std::string_view conversation, std::string_view message,
                      model::NoticeKind kind, const std::vector<Replacement>& rules) {
  if (rules.empty()) return;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    auto& thread = require_thread(store, conversation);
    // Learned and declined fixes on the same message go to separate notices, since the kind must
    // match as well.
    auto notice = std::ranges::find_if(thread.notices, [&](const model::Notice& n) {
      return n.kind == kind && n.message && *n.message == message;
    });
    if (notice == thread.notices.end()) {
      model::Notice fresh;
      fresh.kind = kind;
      fresh.message = std::string(message);
      fresh.rules = rules;
      fresh.at = server_now();
      thread.notices.push_back(std::move(fresh));
    } else {
      // Merging skips rules the notice already lists and leaves its time as it was.
      for (const auto& rule : rules) {
        if (std::ranges::find(notice->rules, rule) == notice->rules.end()) notice->rules.push_back(rule);
      }
    }
    queue_thread(changes, thread);
  });
}

std::vector<std::string> recent_conversation_texts(ServerState& state, std::string_view conversation,
                                                   std::size_t count) {
  std::vector<std::string> texts;
  {
    auto store = state.lock_store();
    const auto* thread = find_thread(*store, conversation);
    if (thread == nullptr) return texts;
    texts = conversation_texts(*thread);
  }
  // With five texts and a count of 3 the first two are erased. The size check keeps the
  // subtraction from reaching before the start.
  if (texts.size() > count) texts.erase(texts.begin(), texts.end() - static_cast<std::ptrdiff_t>(count));
  return texts;
}

std::vector<std::string> document_vocabulary(ServerState& state, std::string_view document) {
  auto book = book_of_document(state, document);
  if (!book) return {};
  std::vector<std::string> words = dictionary_words_of_book(book->folder);
  std::vector<std::string> terms;
  // The dictionary words read above are still returned when the book fails to load.
  try {
    terms = collect_book_terms(state, book->folder);
  } catch (const Error&) {
    // a book that does not load lends no names
  }
  words.insert(words.end(), std::make_move_iterator(terms.begin()), std::make_move_iterator(terms.end()));
  std::set<std::string> seen;
  // The first spelling wins, and dictionary words come first: "Zenip" from the dictionary stays
  // and a page title "zenip" is dropped. Lower-casing serves only the comparison; the words keep
  // their own case.
  std::erase_if(words, [&](const std::string& word) {
    return word.empty() || !seen.insert(text::unicode_lower(word)).second;
  });
  return words;
}

}  // namespace zenip::server::dictation
