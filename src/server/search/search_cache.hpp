#pragma once
// What the search keeps between queries, as a member of the server state: the search
// index of each book document, and the folded message texts of each conversation.
// Each map has its own lock. Lock order: the state lock, then the conversation text
// lock (taken per conversation while the state lock is held); the index lock is taken
// only with the state lock released, and held for a whole build, so two searches that
// need the same stale index build it once. Entries are replaced when stale and never
// removed while the server runs.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "model/comment.hpp"
#include "search/index.hpp"

namespace zenip::server::search {

// The folded title (empty when none) and the folded bodies of a conversation: its
// first message, then each reply in order.
struct ConversationTexts {
  time::Timestamp updated_at;
  std::size_t replies = 0;
  std::string folded_title;
  std::vector<std::string> folded;
};

struct SearchCache {
  std::mutex index_mutex;
  std::map<std::string, std::shared_ptr<const zenip::search::SearchIndex>> indexes;  // by document id
  std::mutex texts_mutex;
  std::map<std::string, std::shared_ptr<const ConversationTexts>> texts;  // by comment id
};

// The conversation's folded texts: the cached ones while its `updated_at` and number
// of replies are unchanged, else folded anew and cached. Takes the text lock.
std::shared_ptr<const ConversationTexts> conversation_texts(SearchCache& cache, const model::Comment& comment);

}  // namespace zenip::server::search
