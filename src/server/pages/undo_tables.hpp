#pragma once
// What a delete needs to be taken back, kept for 30 seconds. A step that moves pages
// or folders into the Trash (or elsewhere) keeps its record here under a token it
// answers with; the undo method takes the record back by that token. The tables live
// in memory only, each under a lock of its own that is held just to purge, insert or
// take a record, never with the state lock and never over file work.
//
//   auto token = page_undos(state).insert(page_undo_token(document_id), std::move(record));
//   if (auto record = page_undos(state).take(token)) ...   // none: unknown, used or too old
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/env.hpp"
#include "model/conversations/comment.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::pages {

using UndoClock = std::chrono::steady_clock;
// A record is honoured while fewer than this many whole seconds have passed.
inline constexpr auto undo_lifetime = std::chrono::seconds(30);

// Whether a record made at `at` is too old at `now` (a clock that stands before `at`
// counts as no time passed).
inline bool undo_expired(UndoClock::time_point at, UndoClock::time_point now) {
  return now > at && now - at >= undo_lifetime;
}

// Makes the token of a record from the wall-clock microseconds since 1970.
using TokenMaker = std::function<std::string(std::int64_t micros)>;

template <class Record>
class UndoTable {
 public:
  explicit UndoTable(std::function<UndoClock::time_point()> clock = clock::steady_now) : clock_(std::move(clock)) {}

  // Purges the records 30 seconds old, then keeps `record` under the first token the
  // maker gives for the current microsecond or, when that is taken, a later one: two
  // records made in one microsecond never replace each other.
  std::string insert(const TokenMaker& token_of, Record record) {
    std::int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(clock::system_now().time_since_epoch()).count();
    std::lock_guard guard(lock_);
    const auto now = clock_();
    purge(now);
    std::string token = token_of(micros);
    while (records_.contains(token)) token = token_of(++micros);
    const auto age = ages_.emplace(now, token);
    records_.emplace(token, Kept{std::move(record), now, age});
    return token;
  }

  // The record under the token, removed; none when there is none or it is too old
  // (then it is gone for good).
  std::optional<Record> take(std::string_view token) {
    std::lock_guard guard(lock_);
    auto found = records_.find(std::string(token));
    if (found == records_.end()) return std::nullopt;
    Kept kept = std::move(found->second);
    ages_.erase(kept.age);
    records_.erase(found);
    if (undo_expired(kept.at, clock_())) return std::nullopt;
    return std::move(kept.record);
  }

  std::size_t size() {
    std::lock_guard guard(lock_);
    return records_.size();
  }

  // Tests move time on their own clock.
  void set_clock(std::function<UndoClock::time_point()> clock) {
    std::lock_guard guard(lock_);
    clock_ = std::move(clock);
  }

 private:
  // The tokens by the time their records were made. A record older than another is
  // expired whenever the other is, so the expired ones are always the first here and a
  // purge stops at the first that lives: an insert costs what it purges, not a look at
  // every record of the last 30 seconds.
  using Ages = std::multimap<UndoClock::time_point, std::string>;

  struct Kept {
    Record record;
    UndoClock::time_point at;
    typename Ages::iterator age;
  };

  void purge(UndoClock::time_point now) {
    while (!ages_.empty() && undo_expired(ages_.begin()->first, now)) {
      records_.erase(ages_.begin()->second);
      ages_.erase(ages_.begin());
    }
  }

  std::mutex lock_;
  std::function<UndoClock::time_point()> clock_;
  std::map<std::string, Kept, std::less<>> records_;
  Ages ages_;
};

// One file a delete took away: `from` is where it lies now (in the Trash), `to` where
// it lay in the book.
struct TrashedFile {
  std::filesystem::path from;
  std::filesystem::path to;
  bool operator==(const TrashedFile&) const = default;
};

// What `page.undelete` puts back: the files in the order they went, and the
// conversations removed with them in their order in the store.
struct PageUndo {
  std::vector<TrashedFile> moves;
  std::vector<model::Comment> threads;
};

// The server's table of page deletes (a member of its Features).
UndoTable<PageUndo>& page_undos(ServerState& state);

// "<document id>-<microseconds>".
TokenMaker page_undo_token(std::string document_id);

// Keeps a page delete's record and gives its token.
std::string record_page_undo(ServerState& state, std::string_view document_id, std::vector<TrashedFile> moves,
                             std::vector<model::Comment> threads);

}  // namespace zenip::server::pages
