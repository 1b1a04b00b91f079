/*
 * Replaces a stored draft by erasing the entry with the same document, page and id and pushing the
 * kept answers, both inside one commit.
 */
#include "server/questions_feature/drafts.hpp"

#include "questions/questions_json.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"

namespace zenip::server {
namespace {

// A note or a dismissal alone is enough to keep an answer, even when no choice was made.
bool says_something(const model::Answer& answer) {
  return !answer.choice.empty() || answer.other || answer.note || answer.dismissed;
}

}  // namespace

void handle_questions_draft(ServerState& state, const model::QuestionsDraftParams& params) {
  auto document = find_document_copy(state, params.document);
  if (!document) throw unknown_document_error(params.document);
  model::AnswerMap kept;
  for (const auto& [id, answer] : params.answers) {
    if (says_something(answer)) kept.emplace(id, answer);
  }
  commit_state_events(state, [&](Store& store, ChangeList&) {
    std::erase_if(store.drafts, [&](const model::QuestionsDraft& draft) {
      return draft.document == document->id && draft.page == params.page && draft.id == params.id;
    });
    // Stored under the looked-up `document->id`, the same value the erase above compares with.
    if (!kept.empty()) store.drafts.push_back({document->id, params.page, params.id, kept, server_now()});
  });
}

}  // namespace zenip::server
