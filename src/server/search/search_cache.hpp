#pragma once
// What the search keeps between queries, as a member of the server state: the search
// index of each book document, and what the search needs of each conversation (its
// messages' folded texts, bodies, authors and times, and its title as a hit shows it).
// Each map has its own lock. Lock order: the state lock, then the conversation text
// lock (taken once for a pass over the conversations while the state lock is held);
// the index lock is taken only with the state lock released, and held for a whole
// build, so two searches that need the same stale index build it once. Entries are
// replaced when stale and never removed while the server runs.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/time.hpp"
#include "model/comment.hpp"
#include "search/index.hpp"

namespace zenip::server::search {

// One message of a conversation as a hit names it: its reply id (empty for the first
// message), its author ("human", the agent's name or "agent"), its time and its body.
struct ConversationMessage {
  std::string reply;
  std::string author;
  time::Timestamp created_at;
  std::string body;
};

// A conversation as the search reads it, made once per change so that a query reads
// it without the state lock: the folded title (empty when none) and the folded bodies
// of its messages (the first, then each reply in order), the title a hit shows, and
// the messages themselves.
struct ConversationTexts {
  time::Timestamp updated_at;
  std::size_t replies = 0;
  std::string id;
  std::string title;
  std::string folded_title;
  std::vector<std::string> folded;
  std::vector<ConversationMessage> messages;
};

struct SearchCache {
  std::mutex index_mutex;
  std::map<std::string, std::shared_ptr<const zenip::search::SearchIndex>> indexes;  // by document id
  std::mutex texts_mutex;
  std::unordered_map<std::string, std::shared_ptr<const ConversationTexts>> texts;  // by comment id
};

// The conversation's texts: the cached ones while its `updated_at` and number of
// replies are unchanged, else made anew and cached. Takes the text lock.
std::shared_ptr<const ConversationTexts> conversation_texts(SearchCache& cache, const model::Comment& comment);

// The same for many conversations under one take of the text lock, held while this
// lives.
class ConversationTextsPass {
 public:
  explicit ConversationTextsPass(SearchCache& cache) : cache_(cache), lock_(cache.texts_mutex) {}
  std::shared_ptr<const ConversationTexts> operator()(const model::Comment& comment);

 private:
  SearchCache& cache_;
  std::lock_guard<std::mutex> lock_;
};

}  // namespace zenip::server::search
