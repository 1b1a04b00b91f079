#include "server/statuses/status_cache.hpp"

#include "core/record.hpp"
#include "server/state/store.hpp"
#include "server/state/store_changes.hpp"
#include "waits/clock_time.hpp"

namespace zenip::server {
namespace {

bool due_by(const std::optional<time::Timestamp>& changes_at, time::Timestamp now) {
  return changes_at && !(now < *changes_at);
}

}  // namespace

const std::string& StatusCache::session_text(const model::Session* session) {
  static const std::string none;
  if (session == nullptr) return none;
  auto [found, made] = session_texts_.try_emplace(session->id);
  if (made) found->second = record::to_compact(*session);
  return found->second;
}

void StatusCache::clear() {
  threads_.clear();
  documents_.clear();
  session_texts_.clear();
  hand_backs_.reset();
  sessions_.reset();
  followed_ = false;
}

void StatusCache::forget_document(DocumentEntry& entry) {
  entry.round = ++last_round_;
  entry.dirty = true;
}

// Drops what the commits since the last look changed: the named threads (and marks
// their documents), or everything when the commits cannot say.
void StatusCache::follow(const Store& store, const StoreChanges& changes) {
  if (!followed_) {
    clear();
    followed_ = true;
    version_ = changes.version();
    return;
  }
  if (changes.version() == version_) return;
  const ThreadsChanged changed = changes.threads_since(version_);
  version_ = changes.version();
  session_texts_.clear();
  hand_backs_.reset();
  sessions_.reset();
  // Any commit may have changed a session or a hand-back: each document compares those
  // on its next look.
  for (auto& [id, entry] : documents_) entry.dirty = true;
  if (changed.all) {
    threads_.clear();
    return;
  }
  for (const auto& thread : changed.threads) threads_.erase(thread);
  (void)store;
}

bool StatusCache::context_differs(DocumentEntry& entry, const StatusContext& context,
                                  const model::Document& document, const std::string& text) const {
  return entry.session != text || entry.hand_back != context.hand_back || entry.session_id != document.session_id ||
         !(entry.settings == context.settings) || entry.local_offset != context.local_offset;
}

Shared<StatusSnapshot> StatusCache::document_statuses(const Store& store, const StoreChanges& changes,
                                                                     const model::Document& document,
                                                                     const std::vector<const model::Comment*>& threads,
                                                                     const StatusSettings& settings,
                                                                     time::Timestamp now) {
  follow(store, changes);
  auto [found, made] = documents_.try_emplace(document.id);
  DocumentEntry& entry = found->second;
  // Nothing committed since, same settings, same offset, no noted moment come: the
  // same snapshot.
  if (!made && !entry.dirty && entry.has_snapshot && entry.threads == threads.size() &&
      entry.settings == settings && !due_by(entry.changes_at, now) &&
      entry.local_offset == waits::local_offset_at(now)) {
    return entry.snapshot;
  }
  if (!hand_backs_) hand_backs_.emplace(store);
  if (!sessions_ || sessions_of_ != &store.sessions) {
    sessions_.emplace(status_sessions(store));
    sessions_of_ = &store.sessions;
  }
  StatusContext context = document_status_context(document, settings, now, *hand_backs_, *sessions_);
  const std::string text = session_text(context.session);
  if (made || context_differs(entry, context, document, text)) {
    // A document met for the first time starts its first round.
    forget_document(entry);
    entry.session = text;
    entry.hand_back = context.hand_back;
    entry.session_id = document.session_id;
    entry.settings = settings;
    entry.local_offset = context.local_offset;
  }
  bool remade = made || entry.dirty || !entry.has_snapshot || entry.threads != threads.size();
  entry.changes_at.reset();
  // Each thread: the kept status while its thread is unchanged and its moment has not
  // come, else worked out again.
  for (const model::Comment* thread : threads) {
    auto [kept, fresh] = threads_.try_emplace(thread->id);
    ThreadEntry& status = kept->second;
    if (fresh || status.document != document.id || status.made_in != entry.round || due_by(status.changes_at, now)) {
      status.document = document.id;
      status.made_in = entry.round;
      status.status.reset();
      if (prepare_thread_context(context, *thread)) status.status = conversation_status(context, *thread);
      status.changes_at = context.changes_at;
      context.changes_at.reset();
      remade = true;
    }
    if (status.changes_at && (!entry.changes_at || *status.changes_at < *entry.changes_at)) {
      entry.changes_at = status.changes_at;
    }
  }
  entry.dirty = false;
  entry.threads = threads.size();
  if (!remade && entry.has_snapshot) return entry.snapshot;
  StatusSnapshot snapshot;
  for (const model::Comment* thread : threads) {
    const ThreadEntry& status = threads_.at(thread->id);
    if (status.status) snapshot.emplace(thread->id, *status.status);
  }
  // Counted where it differs from the last: one made again alike shows nothing new.
  if (!entry.has_snapshot || !(*entry.snapshot == snapshot)) entry.snapshots += 1;
  entry.snapshot = std::move(snapshot);
  entry.has_snapshot = true;
  return entry.snapshot;
}

bool StatusCache::remade(const std::string& document) const {
  const auto found = documents_.find(document);
  return found != documents_.end() && found->second.snapshots > 1;
}

}  // namespace zenip::server
