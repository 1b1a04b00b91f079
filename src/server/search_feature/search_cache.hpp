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
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/time.hpp"
#include "model/conversations/comment.hpp"
#include "search/folded_texts.hpp"
#include "search/index.hpp"

namespace zenip::book {
struct Book;
}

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
// of its messages (the first, then each reply in order), kept end to end in one
// buffer, the title a hit shows, and the messages themselves. The folded views point
// into its own buffer, so it is made in place and never copied.
struct ConversationTexts {
  ConversationTexts() = default;
  ConversationTexts(const ConversationTexts&) = delete;
  ConversationTexts& operator=(const ConversationTexts&) = delete;

  time::Timestamp updated_at;
  std::size_t replies = 0;
  std::string id;
  std::string title;
  zenip::search::FoldedTexts all_folded;
  std::string_view folded_title;
  std::vector<std::string_view> folded;
  std::vector<ConversationMessage> messages;
};

// A conversation as a query takes it from the store: its cached texts and what may
// change without them changing.
struct ConversationRef {
  std::shared_ptr<const ConversationTexts> texts;
  std::string document_id;
  std::optional<std::string> page;
  bool open = false;
  time::Timestamp updated_at;
};

// The conversations a query searches (neither pending nor only on archived pages), in
// store order, as made at one version of the store.
struct ConversationListing {
  std::uint64_t version = 0;
  const void* comments = nullptr;  // the store's threads then, and how many
  std::size_t count = 0;
  std::vector<ConversationRef> conversations;
};

// A book document's index and the loaded book it was built from: a book the cache
// loaded anew (a page reached through a link changed, which no watcher tells of and
// no revision counts) has its index built again.
struct BookIndex {
  std::shared_ptr<const zenip::search::SearchIndex> index;
  std::weak_ptr<const book::Book> book;
};

struct SearchCache {
  std::mutex index_mutex;
  std::map<std::string, BookIndex> indexes;  // by document id
  std::mutex texts_mutex;
  std::unordered_map<std::string, std::shared_ptr<const ConversationTexts>> texts;  // by comment id
  // The texts the last pass took, in the order it took them: conversations mostly keep
  // their places in the store, so a pass finds each one there without a lookup by id.
  std::vector<std::shared_ptr<const ConversationTexts>> last_pass;
  // The last listing (under the state lock); while the store has not changed, a query
  // takes it whole.
  std::shared_ptr<const ConversationListing> listing;
};

// The same for many conversations under one take of the text lock, held while this
// lives.
class ConversationTextsPass {
 public:
  explicit ConversationTextsPass(SearchCache& cache) : cache_(cache), lock_(cache.texts_mutex) {}
  ~ConversationTextsPass();
  std::shared_ptr<const ConversationTexts> operator()(const model::Comment& comment);

 private:
  SearchCache& cache_;
  std::lock_guard<std::mutex> lock_;
  std::size_t taken_ = 0;
};

}  // namespace zenip::server::search
