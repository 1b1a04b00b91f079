#include "server/search/search_cache.hpp"

#include "search/fold.hpp"

namespace zenip::server::search {

std::shared_ptr<const ConversationTexts> conversation_texts(SearchCache& cache, const model::Comment& comment) {
  std::lock_guard lock(cache.texts_mutex);
  auto& slot = cache.texts[comment.id];
  if (slot && slot->updated_at == comment.updated_at && slot->replies == comment.replies.size()) return slot;
  auto texts = std::make_shared<ConversationTexts>();
  texts->updated_at = comment.updated_at;
  texts->replies = comment.replies.size();
  texts->folded_title = zenip::search::fold_text(comment.title.value_or(""));
  texts->folded.reserve(comment.replies.size() + 1);
  texts->folded.push_back(zenip::search::fold_text(comment.body));
  for (const auto& reply : comment.replies) texts->folded.push_back(zenip::search::fold_text(reply.body));
  slot = texts;
  return slot;
}

}  // namespace zenip::server::search
