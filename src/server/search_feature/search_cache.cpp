/*
 * Makes a conversation's folded texts and messages, and hands the same ones out until the
 * conversation changes. A pass first tries what the last pass took at the same place, then the map
 * by comment id, and makes the texts anew only when both fail. Texts replaced in the cache stay
 * alive for whoever still holds their shared pointer.
 */
#include "server/search_feature/search_cache.hpp"

#include "search/fold.hpp"
#include "server/search_feature/run_search.hpp"

namespace zenip::server::search {
namespace {

std::string author_name(model::Author author, const Boxed<model::AgentIdentity>& agent) {
  if (author == model::Author::user) return "human";
  if (agent && agent->name) return *agent->name;
  return "agent";
}

std::shared_ptr<const ConversationTexts> made_texts(const model::Comment& comment) {
  auto texts = std::make_shared<ConversationTexts>();
  texts->updated_at = comment.updated_at;
  texts->replies = comment.replies.size();
  texts->id = comment.id;
  texts->title = conversation_title(comment.title, comment.body);
  using Span = zenip::search::FoldedTexts::Span;
  std::vector<Span> spans;
  spans.reserve(comment.replies.size() + 2);
  spans.push_back(texts->all_folded.add(zenip::search::fold_text(comment.title.value_or(""))));
  spans.push_back(texts->all_folded.add(zenip::search::fold_text(comment.body)));
  texts->messages.reserve(comment.replies.size() + 1);
  texts->messages.push_back({{}, author_name(comment.author, comment.agent), comment.created_at, comment.body});
  for (const auto& reply : comment.replies) {
    spans.push_back(texts->all_folded.add(zenip::search::fold_text(reply.body)));
    texts->messages.push_back({reply.id, author_name(reply.author, reply.agent), reply.created_at, reply.body});
  }
  // The views are taken once the buffer is whole.
  texts->all_folded.shrink();
  texts->folded_title = texts->all_folded[spans.front()];
  texts->folded.reserve(spans.size() - 1);
  // Starts past the title's span, so folded[i] belongs to messages[i]: two replies give four
  // spans, three folded bodies and three messages.
  for (std::size_t i = 1; i < spans.size(); ++i) texts->folded.push_back(texts->all_folded[spans[i]]);
  return texts;
}

// A differing reply count makes the texts stale even when updated_at is equal.
bool is_current(const ConversationTexts& texts, const model::Comment& comment) {
  return texts.updated_at == comment.updated_at && texts.replies == comment.replies.size();
}

std::shared_ptr<const ConversationTexts> cached_texts(SearchCache& cache, const model::Comment& comment) {
  auto& slot = cache.texts[comment.id];
  // The slot is null for an id not met before.
  if (!slot || !is_current(*slot, comment)) slot = made_texts(comment);
  return slot;
}

}  // namespace

std::shared_ptr<const ConversationTexts> ConversationTextsPass::operator()(const model::Comment& comment) {
  const std::size_t place = taken_++;
  if (place < cache_.last_pass.size()) {
    const auto& hint = cache_.last_pass[place];
    // The id is compared because a conversation added or removed earlier shifts the places after
    // it; those go through the map and get their hints rewritten.
    if (hint && hint->id == comment.id && is_current(*hint, comment)) return hint;
  }
  auto slot = cached_texts(cache_, comment);
  if (place < cache_.last_pass.size()) {
    cache_.last_pass[place] = slot;
  } else {
    // Here place equals the size, since each earlier call left its own place filled, so the append
    // lands at place.
    cache_.last_pass.push_back(slot);
  }
  return slot;
}

ConversationTextsPass::~ConversationTextsPass() {
  // A pass that took fewer conversations leaves no hints past its end.
  if (taken_ < cache_.last_pass.size()) cache_.last_pass.resize(taken_);
}

}  // namespace zenip::server::search
