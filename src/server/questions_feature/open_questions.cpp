/*
 * Lists the questions blocks still waiting for a person, from a book's pages and from agents'
 * messages. The book is loaded and its open blocks are dated first; a commit then brings the
 * stored first-seen list up to date, and the entries are built under a second hold of the lock.
 * Page blocks take their time from that list, message blocks from the creation time of their
 * message. The result is sorted newest first.
 */
#include "server/questions_feature/open_questions.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "book/book_cache.hpp"
#include "core/env.hpp"
#include "questions/questions_block.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/questions_feature/message_questions.hpp"
#include "server/documents/questions_lookups.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {
namespace {

// How long an entry outlives its block. A block that comes back within this time keeps its
// first-seen date.
constexpr std::int64_t forget_after_seconds = 600;

std::int64_t nanos_of(time::Timestamp t) { return t.seconds * 1'000'000'000LL + t.nanos; }
// Division truncates towards zero, so times before 1970 need the correction: -1 ns gives 0 s and
// -1, which becomes -1 s and 999999999 ns. The nanosecond part must not be negative, as it is cast
// to unsigned.
time::Timestamp from_nanos(std::int64_t nanos) {
  std::int64_t seconds = nanos / 1'000'000'000LL;
  std::int64_t rest = nanos % 1'000'000'000LL;
  if (rest < 0) {
    rest += 1'000'000'000LL;
    --seconds;
  }
  return time::Timestamp::from_unix(seconds, static_cast<std::uint32_t>(rest));
}

// The page file's modification time on the server's clock (moved as ZENIP_NOW moves
// it), never later than now; now when the time cannot be read.
time::Timestamp first_seen_time(const std::filesystem::path& file, time::Timestamp now, std::int64_t shift) {
  struct stat st {};
  if (os::stat(file.c_str(), &st) != 0) return now;
  auto modified = from_nanos(st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec + shift);
  return std::min(modified, now);
}

// A block with an id is known by it alone, so it keeps its date when it moves to another page.
// Without an id, the page is part of the key, because block keys are looked up within a page.
std::string seen_key(const book::OpenQuestionsBlock& block) {
  return block.summary.id ? *block.summary.id : block.page + " " + block.key;
}

std::map<std::string, time::Timestamp> current_blocks(const book::Book& book, time::Timestamp now) {
  std::map<std::string, time::Timestamp> current;
  // Asked for each page the server draws: a book without open questions looks up none of
  // its pages' files, and one with some names them where they stand, copying none.
  if (book.open_questions.empty()) return current;
  // The distance from the real clock to the server's. If the server runs an hour ahead, a file
  // modified ten minutes ago must still look ten minutes old, so its time is moved by the same
  // hour.
  const std::int64_t shift = nanos_of(now) - nanos_of(time::Timestamp::now());
  // Holds views and pointers into the book's outline, so it must not outlive `book`.
  std::map<std::string_view, const std::filesystem::path*> files;
  for (const auto& page : book.outline.pages) files.emplace(page.id, page.file ? &*page.file : &page.path);
  for (const auto& block : book.open_questions) {
    auto file = files.find(block.page);
    // When two blocks share an id, the later one in the list sets the time.
    current[seen_key(block)] = file == files.end() ? now : first_seen_time(*file->second, now, shift);
  }
  return current;
}

void add_page_entries(const Store& store, const model::Document& document, const book::Book& book,
                      const std::map<std::string, time::Timestamp>& seen,
                      std::vector<model::QuestionsBlockEntry>& entries) {
  for (const auto& block : book.open_questions) {
    model::QuestionsBlockEntry entry;
    entry.page = block.page;
    entry.block = block.key;
    if (auto conversation = find_page_conversation(store, document, block.page)) entry.agent = conversation->agent;
    if (auto since = seen.find(seen_key(block)); since != seen.end()) entry.at = since->second;
    entry.summary = block.summary;
    entries.push_back(std::move(entry));
  }
}

void add_message_blocks(std::string_view body, const std::string& thread, const std::string& message,
                        const std::optional<std::string>& agent, time::Timestamp at,
                        std::vector<model::QuestionsBlockEntry>& entries) {
  auto blocks = message_questions_blocks(body);
  // Blocks that are skipped still count towards `index`. It has to be the position among all the
  // message's questions blocks, since handle_questions_answer picks the block by that position.
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    auto summary = questions::open_questions_summary(blocks[index].text);
    if (!summary) continue;
    model::QuestionsBlockEntry entry;
    entry.comment = thread;
    entry.message = message;
    entry.index = index;
    entry.agent = agent;
    entry.at = at;
    entry.summary = std::move(*summary);
    entries.push_back(std::move(entry));
  }
}

// The opening message is entered with the thread's id as its message id, the form find_message
// expects. Messages by people are passed over, as only an agent's message can be answered.
void add_message_entries(const Store& store, const model::Document& document,
                         std::vector<model::QuestionsBlockEntry>& entries) {
  for (const auto& thread : store.comments) {
    if (!is_live_document_thread(document, thread)) continue;
    if (thread.author == model::Author::agent)
      add_message_blocks(thread.body, thread.id, thread.id, thread.collaborator, thread.created_at, entries);
    for (const auto& reply : thread.replies) {
      if (reply.author == model::Author::agent)
        add_message_blocks(reply.body, thread.id, reply.id, reply.collaborator, reply.created_at, entries);
    }
  }
}

}  // namespace

bool refresh_questions_seen(std::vector<model::QuestionsSeen>& seen, const std::string& document,
                            const std::map<std::string, time::Timestamp>& current, time::Timestamp now) {
  bool changed = false;
  // An entry of this document goes through three stages. While its block is open, `gone` is
  // cleared and `since` stays; the first call that misses the block stamps `gone`; a later call
  // drops the entry once more than 600 s have passed. Gone at 12:00:00, it survives a call at
  // 12:10:00 and is removed by one at 12:10:01. Entries of other documents are left alone.
  std::erase_if(seen, [&](model::QuestionsSeen& entry) {
    if (entry.document != document) return false;
    if (current.contains(entry.block)) {
      changed = changed || entry.gone.has_value();
      entry.gone.reset();
      return false;
    }
    if (!entry.gone) {
      entry.gone = now;
      changed = true;
      return false;
    }
    if (nanos_of(now) - nanos_of(*entry.gone) > forget_after_seconds * 1'000'000'000LL) {
      changed = true;
      return true;
    }
    return false;
  });
  // Runs after the clean-up, so a block that returns after its entry was dropped would be dated
  // anew from `current`.
  for (const auto& [key, since] : current) {
    bool known = std::any_of(seen.begin(), seen.end(), [&](const model::QuestionsSeen& entry) {
      return entry.document == document && entry.block == key;
    });
    if (known) continue;
    seen.push_back({document, key, since, std::nullopt});
    changed = true;
  }
  return changed;
}

std::vector<model::QuestionsBlockEntry> handle_questions_open(ServerState& state,
                                                              const model::QuestionsOpenParams& params) {
  auto document = find_document_copy(state, params.document);
  if (!document) throw unknown_document_error(params.document);
  if (document->format != "book") return {};
  auto book = book::load_book_cached(state.books, document->path, server_book_inputs(state));
  const time::Timestamp now = server_now();
  const auto current = current_blocks(*book, now);

  std::map<std::string, time::Timestamp> seen;
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // The list is refreshed on each request, and the save is skipped when that changed nothing.
    changes.skip_save = !refresh_questions_seen(store.questions_seen, document->id, current, now);
    for (const auto& entry : store.questions_seen) {
      if (entry.document == document->id) seen.emplace(entry.block, entry.since);
    }
  });

  std::vector<model::QuestionsBlockEntry> entries;
  {
    auto store = state.lock_store();
    add_page_entries(*store, *document, *book, seen, entries);
    add_message_entries(*store, *document, entries);
  }
  // Entries without a time go last. The sort is stable, so at equal times page blocks stay ahead
  // of message blocks, in the order they were added.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    if (a.at && b.at) return *a.at > *b.at;
    return a.at.has_value() && !b.at.has_value();
  });
  return entries;
}

}  // namespace zenip::server
