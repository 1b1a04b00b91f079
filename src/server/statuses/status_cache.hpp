#pragma once
// The conversations' statuses kept per thread between passes, so that a pass or a
// `document.get` works out again only the statuses that may have changed:
//   - a thread's status, when a commit named the thread (store_changes.hpp);
//   - every status of a document, when its session's record, its last hand-back, the
//     settings or the local clock offset differ from what they were made with;
//   - a status whose rules read the clock, once the moment they noted has come (a wait
//     minute passing, a deadline, the next full minute a prompt counts).
// A document whose statuses all stay is answered with the same shared snapshot, which
// the check-in pass compares by identity first and `document.get` hands on uncopied. Everything runs under the state lock;
// the cache has no lock of its own (the state lock guards it).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/shared.hpp"
#include "core/time.hpp"
#include "model/conversations/comment.hpp"
#include "model/conversations/conversation_status.hpp"
#include "model/documents/document.hpp"
#include "server/statuses/conversation_status.hpp"
#include "server/statuses/hand_back.hpp"

namespace zenip::server {

struct Store;
class StoreChanges;

using StatusSnapshot = std::map<std::string, model::ConversationStatus>;

class StatusCache {
 public:
  // The statuses of the document's threads (as document_thread_statuses), made again
  // only where they may have changed.
  Shared<StatusSnapshot> document_statuses(const Store& store, const StoreChanges& changes,
                                                          const model::Document& document,
                                                          const std::vector<const model::Comment*>& threads,
                                                          const StatusSettings& settings, time::Timestamp now);
  // Whether the document's statuses changed since they were first made here: a
  // caller may then hold a snapshot other than the last (the pages, from a
  // `document.get` before a commit or before a noted moment came).
  bool remade(const std::string& document) const;
  void clear();

 private:
  struct ThreadEntry {
    std::string document;
    std::optional<model::ConversationStatus> status;  // none: the thread shows none
    std::optional<time::Timestamp> changes_at;        // none: time alone never changes it
    std::uint64_t made_in = 0;                        // its document's round it was made in
  };
  // What a document's statuses were made with, and the last snapshot.
  struct DocumentEntry {
    std::string session;  // the session's record as text
    std::optional<time::Timestamp> hand_back;
    std::optional<std::string> session_id;
    StatusSettings settings;
    std::int64_t local_offset = 0;
    std::size_t threads = 0;  // how many threads the snapshot was made from
    bool dirty = true;
    std::optional<time::Timestamp> changes_at;  // the first of its threads'
    Shared<StatusSnapshot> snapshot;
    bool has_snapshot = false;
    std::uint64_t snapshots = 0;  // how many differing ones were made
    // The round its thread statuses are kept for: forgetting them all starts a new one,
    // so that a thread status made in an earlier round counts as not kept, without a
    // walk over every thread's entry.
    std::uint64_t round = 0;
  };

  void follow(const Store& store, const StoreChanges& changes);
  void forget_document(DocumentEntry& entry);
  bool context_differs(DocumentEntry& entry, const StatusContext& context, const model::Document& document,
                       const std::string& session_text) const;

  std::uint64_t version_ = 0;
  bool followed_ = false;
  std::uint64_t last_round_ = 0;  // rounds are never reused, across documents too
  // The hand-backs at the current version, gathered once for all documents.
  std::optional<HandBacks> hand_backs_;
  // The sessions by id at the current version, found once for all documents: they point
  // into the store's sessions (sessions_of_), so every commit drops them.
  std::optional<SessionsById> sessions_;
  const std::vector<model::Session>* sessions_of_ = nullptr;
  std::unordered_map<std::string, ThreadEntry> threads_;
  std::unordered_map<std::string, DocumentEntry> documents_;
  // The sessions' records as text at the current version, made once for all their
  // documents.
  std::unordered_map<std::string, std::string> session_texts_;
  const std::string& session_text(const model::Session* session);
};

}  // namespace zenip::server
