/*
 * Makes and caches the texts the search reads from each conversation. A pass holds the text lock
 * for its whole life, so its calls can read and replace cache slots freely. Callers share
 * ownership of the result, so texts already handed out outlive a replacement.
 */
#include "server/search/search_cache.hpp"

#include "search/fold.hpp"
#include "server/search/run_search.hpp"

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
  // The shown title may come from the body, but the folded one uses only a real title, so body
  // words are not also matched as title words.
  texts->title = conversation_title(comment.title, comment.body);
  texts->folded_title = zenip::search::fold_text(comment.title.value_or(""));
  // Both lists hold the body first and then the replies, so one index fits both.
  texts->folded.reserve(comment.replies.size() + 1);
  texts->messages.reserve(comment.replies.size() + 1);
  texts->folded.push_back(zenip::search::fold_text(comment.body));
  texts->messages.push_back({{}, author_name(comment.author, comment.agent), comment.created_at, comment.body});
  for (const auto& reply : comment.replies) {
    texts->folded.push_back(zenip::search::fold_text(reply.body));
    texts->messages.push_back({reply.id, author_name(reply.author, reply.agent), reply.created_at, reply.body});
  }
  return texts;
}

}  // namespace

std::shared_ptr<const ConversationTexts> ConversationTextsPass::operator()(const model::Comment& comment) {
  // Creates an empty slot for an unseen comment, which the test below fills.
  auto& slot = cache_.texts[comment.id];
  if (!slot || slot->updated_at != comment.updated_at || slot->replies != comment.replies.size()) {
    slot = made_texts(comment);
  }
  return slot;
}

std::shared_ptr<const ConversationTexts> conversation_texts(SearchCache& cache, const model::Comment& comment) {
  ConversationTextsPass pass(cache);
  return pass(comment);
}

}  // namespace zenip::server::search
