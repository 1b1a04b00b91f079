/*
 * Answers a search query over book pages, diagram nodes, glossary entries, conversations,
 * documents and sessions. run_search first gathers under the state lock: conversations are matched
 * there, while documents and sessions are copied out. With the lock released, the add functions
 * append scored candidates to one list, which is sorted and then capped per group. Snippets are
 * cut last, so hits over the limit never pay for one. Candidates and book contexts rely on the
 * gathered vectors staying unchanged until the answer is made.
 */
#include "server/search/run_search.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "format/chars.hpp"
#include "search/fold.hpp"
#include "search/match.hpp"
#include "search/snippet.hpp"
#include "server/search/search_cache.hpp"
#include "server/search/search_index.hpp"
#include "server/state/clock.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server::search {
namespace {

namespace zs = zenip::search;
using Terms = std::span<const std::string>;

constexpr std::uint64_t default_limit = 20;
// Seven days: 7 * 86400 = 604800 seconds.
constexpr std::int64_t recent_seconds = 604800;
constexpr std::size_t title_characters = 60;

// A hit and what its snippet is made of; snippets are made only for the hits kept.
struct Candidate {
  // `plain` shows the source text whole as one unmarked piece, `marked` has make_snippet cut it
  // around the query's terms, and `none` leaves the hit's snippet empty.
  model::SearchHit hit;
  enum class Snippet { none, plain, marked } snippet = Snippet::none;
  std::string snippet_source;
};

// A conversation matched under the state lock, finished once the lock is released.
struct ConversationMatch {
  Candidate candidate;
  std::string document_id;
  bool open = false;
  time::Timestamp updated_at;
};

// The groups a query asks for. With `only` unset every group is searched; with "nodes" in it,
// has("nodes") is true and has("pages") is false. An invalid scope has no group at all.
struct Scope {
  bool valid = true;
  std::optional<std::string> only;
  bool has(std::string_view group) const { return valid && (!only || *only == group); }
};

// A missing scope and "all" mean the same. An unknown name gives an invalid scope, so the query
// finds nothing instead of falling back to everything.
Scope scope_of(const std::optional<std::string>& scope) {
  if (!scope || *scope == "all") return {};
  static constexpr std::array<std::string_view, 5> groups{"pages", "nodes", "glossary", "documents", "conversations"};
  bool known = std::find(groups.begin(), groups.end(), *scope) != groups.end();
  return {known, *scope};
}

// Boosts can be negative, so a sum may drop below zero and would wrap to a huge value as unsigned.
// A match of 3 in a closed session gives 3 - 5 = -2, which becomes 1: the hit ranks low but stays.
std::uint32_t at_least_one(std::int64_t score) { return static_cast<std::uint32_t>(std::max<std::int64_t>(1, score)); }

// Null when the document has no session or names one that is not in the list. The pointer goes
// into `sessions`, so that vector must not change while the result is in use.
const model::Session* session_of(const std::vector<model::Session>& sessions, const model::Document& document) {
  if (!document.session_id) return nullptr;
  for (const auto& session : sessions) {
    if (session.id == *document.session_id) return &session;
  }
  return nullptr;
}

// Without a session the three session fields keep their defaults, so callers may pass null.
void fill_hit_context(model::SearchHit& hit, const model::Document& document, const model::Session* session) {
  hit.document = document.id;
  hit.document_title = document.title;
  hit.hidden = document.closed;
  if (session != nullptr) {
    hit.session = session->name;
    hit.session_title = session->title;
    hit.ended = session->closed;
  }
}

std::string message_author(model::Author author, const Boxed<model::AgentIdentity>& agent) {
  if (author == model::Author::user) return "human";
  if (agent && agent->name) return *agent->name;
  return "agent";
}

// Matches one conversation and fills in what only the comment knows, because the comment may not
// be read once the lock is released. Document, session and boosts are added later by
// add_conversation_hits.
std::optional<ConversationMatch> conversation_hit(const model::Comment& comment, Terms terms,
                                                  const ConversationTexts& texts) {
  auto match = zs::conversation_match(terms, texts.folded_title, texts.folded);
  if (!match.matched) return std::nullopt;
  ConversationMatch found;
  auto& hit = found.candidate.hit;
  hit.kind = "conversation";
  hit.group = "conversations";
  hit.title = conversation_title(comment.title, comment.body);
  hit.score = match.score;
  hit.comment = comment.id;
  hit.status = comment.status == model::CommentStatus::open ? "open" : "resolved";
  // Only the first page in the context is taken, since a hit links to one page.
  for (const auto& entry : comment.context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) {
      hit.page = page->page;
      break;
    }
  }
  // Holds when no single message stands out, as when the words are only in the title; otherwise
  // the best message's own time replaces it.
  hit.at = comment.updated_at;
  if (auto best = zs::find_best_message(terms, texts.folded)) {
    // Index 0 is the comment's body and index n is reply n - 1, the order in which the folded
    // texts were made. So index 3 reads replies[2].
    if (best->index == 0) {
      hit.author = message_author(comment.author, comment.agent);
      found.candidate.snippet_source = comment.body;
      hit.at = comment.created_at;
    } else {
      const auto& reply = comment.replies[best->index - 1];
      hit.reply = reply.id;
      hit.author = message_author(reply.author, reply.agent);
      found.candidate.snippet_source = reply.body;
      hit.at = reply.created_at;
    }
    found.candidate.snippet = Candidate::Snippet::marked;
  }
  found.document_id = comment.document_id;
  found.open = comment.status == model::CommentStatus::open;
  // Kept apart from hit.at, which may now be the time of an old message, because recency is judged
  // by the conversation's last update.
  found.updated_at = comment.updated_at;
  return found;
}

// What the state lock is held for: the conversations' matches and copies of the
// documents and sessions.
struct Gathered {
  std::vector<ConversationMatch> conversations;
  std::vector<model::Document> documents;
  std::vector<model::Session> sessions;
};

// Takes everything the query needs from the store in one hold of the state lock, so documents,
// sessions and conversations belong to the same moment. The lock goes when `store` leaves scope,
// before any book index is asked for.
Gathered gather(ServerState& state, Terms terms, const Scope& scope, SearchTimings* timings) {
  Gathered gathered;
  auto store = state.lock_store();
  // Read after the lock is taken, so the time spent waiting for it is not counted.
  const auto locked_at = std::chrono::steady_clock::now();
  if (scope.has("conversations")) {
    for (const auto& comment : store->comments) {
      // Pending and archive-only threads are dropped before their texts are made, so they reach
      // neither the hits nor the counts.
      if (comment.status == model::CommentStatus::pending) continue;
      if (thread_is_archive_only(comment)) continue;
      auto texts = conversation_texts(state.search, comment);
      if (auto found = conversation_hit(comment, terms, *texts)) gathered.conversations.push_back(std::move(*found));
    }
  }
  gathered.documents = store->documents;
  gathered.sessions = store->sessions;
  if (timings != nullptr) timings->lock_held = std::chrono::steady_clock::now() - locked_at;
  return gathered;
}

// Accepts a session's id or its name and gives the id. An unknown session gives nothing, which
// only loses the boost: what was asked for raises scores and does not filter hits.
std::optional<std::string> asked_session_id(const std::vector<model::Session>& sessions,
                                            const std::optional<std::string>& asked) {
  if (!asked) return std::nullopt;
  for (const auto& session : sessions) {
    if (session.id == *asked || session.name == *asked) return session.id;
  }
  return std::nullopt;
}

// The page's snippet text: around its best block, else its summary, first paragraph
// or properties.
std::string page_snippet_source(const zs::PageEntry& page, const zs::BlockEntry* best) {
  // A heading already serves as the hit's title, so the summary says more when there is one.
  if (best != nullptr) return best->heading && !page.summary.empty() ? page.summary : best->text;
  if (!page.summary.empty()) return page.summary;
  for (const auto& block : page.blocks) {
    if (!block.heading) return block.text;
  }
  return page.properties;
}

struct BookContext {
  const model::Document* document;
  const model::Session* session;
  std::int64_t boost;
};

// Adds at most one hit for a page. When the best block is a heading the hit is that section,
// titled by the heading, with the page's own title kept in page_title.
void add_page_hit(std::vector<Candidate>& out, const zs::PageEntry& page, Terms terms, const BookContext& book) {
  auto match = zs::page_match(page, terms);
  if (!match.matched) return;
  Candidate candidate;
  auto& hit = candidate.hit;
  bool section = match.best != nullptr && match.best->heading;
  hit.kind = section ? "section" : "page";
  hit.group = "pages";
  hit.title = section ? match.best->text : page.title;
  // The score is widened to signed before the boost is added, because the boost can be negative.
  hit.score = at_least_one(static_cast<std::int64_t>(match.score) + book.boost);
  hit.page = page.id;
  hit.page_title = page.title;
  hit.status = page.status;
  if (match.best != nullptr) hit.block = match.best->key;
  fill_hit_context(hit, *book.document, book.session);
  candidate.snippet = Candidate::Snippet::marked;
  candidate.snippet_source = page_snippet_source(page, match.best);
  out.push_back(std::move(candidate));
}

void add_node_hits(std::vector<Candidate>& out, const zs::PageEntry& page, Terms terms, const BookContext& book) {
  for (const auto& node : page.nodes) {
    std::int64_t score = 0;
    bool all = true;
    for (const auto& term : terms) {
      // A term counts by its better field, with the label worth three times the key: a label
      // quality of 1 and a key quality of 2 give max(6, 4) = 6. A term found in neither drops the
      // node, so every term must match.
      unsigned value = std::max(6 * zs::match_quality(node.folded_label, term), 2 * zs::match_quality(node.key, term));
      if (value == 0) {
        all = false;
        break;
      }
      score += value;
    }
    if (!all) continue;
    Candidate candidate;
    auto& hit = candidate.hit;
    hit.kind = "node";
    hit.group = "nodes";
    hit.title = node.label;
    hit.score = at_least_one(score + book.boost);
    hit.page = page.id;
    hit.page_title = page.title;
    hit.diagram = node.diagram;
    hit.node = node.key;
    fill_hit_context(hit, *book.document, book.session);
    candidate.snippet = Candidate::Snippet::plain;
    candidate.snippet_source = node.diagram_title;
    out.push_back(std::move(candidate));
  }
}

void add_glossary_hits(std::vector<Candidate>& out, const zs::SearchIndex& index, Terms terms,
                       const BookContext& book) {
  for (const auto& entry : index.glossary) {
    // Weights: the term itself counts most, an alias nearly as much, and words in the definition
    // little.
    const std::array<zs::WeightedField, 3> fields{{{10, entry.folded_term},
                                                   {8, entry.folded_aliases},
                                                   {2, entry.folded_definition}}};
    auto match = zs::weighted_match(terms, fields);
    if (!match.matched) continue;
    Candidate candidate;
    auto& hit = candidate.hit;
    hit.kind = "glossary";
    hit.group = "glossary";
    hit.title = entry.term;
    hit.score = at_least_one(static_cast<std::int64_t>(match.score) + book.boost);
    hit.page = entry.page;
    hit.anchor = entry.anchor;
    fill_hit_context(hit, *book.document, book.session);
    candidate.snippet = Candidate::Snippet::marked;
    candidate.snippet_source = entry.definition;
    out.push_back(std::move(candidate));
  }
}

struct Asked {
  std::optional<std::string> document;
  std::optional<std::string> session_id;
};

// Runs with the state lock released, as the index lookup may have to build an index and takes its
// own lock.
void add_book_hits(ServerState& state, std::vector<Candidate>& out, const Gathered& gathered, Terms terms,
                   const Scope& scope, const Asked& asked) {
  // With none of the three book groups asked for, no index is looked up or built.
  if (!scope.has("pages") && !scope.has("nodes") && !scope.has("glossary")) return;
  for (const auto& document : gathered.documents) {
    if (document.format != "book") continue;
    auto index = search_index_for(state, document);
    // A book without an index is passed over, and the other documents are still searched.
    if (!index) continue;
    const model::Session* session = session_of(gathered.sessions, document);
    BookContext book{&document, session, document_boost(asked.document, asked.session_id, document, session)};
    for (const auto& page : index->pages) {
      if (scope.has("pages")) add_page_hit(out, *page, terms, book);
      if (scope.has("nodes")) add_node_hits(out, *page, terms, book);
    }
    if (scope.has("glossary")) add_glossary_hits(out, *index, terms, book);
  }
}

// Finishes the matches made under the lock. It moves each candidate out of `gathered`, so it can
// run only once per query.
void add_conversation_hits(std::vector<Candidate>& out, Gathered& gathered, const Asked& asked) {
  const auto now = server_now();
  for (auto& found : gathered.conversations) {
    auto same_id = [&](const model::Document& d) { return d.id == found.document_id; };
    auto it = std::find_if(gathered.documents.begin(), gathered.documents.end(), same_id);
    if (it == gathered.documents.end()) continue;  // its document is gone
    const model::Document* document = &*it;
    const model::Session* session = session_of(gathered.sessions, *document);
    std::int64_t score = static_cast<std::int64_t>(found.candidate.hit.score) +
                         document_boost(asked.document, asked.session_id, *document, session);
    if (found.open) score += 2;
    // The age is worked out in nanoseconds so that both parts count: from 99 s and 900 ns to 100 s
    // and 200 ns is 1000000000 - 700 = 999999300 ns.
    const std::int64_t age_ns = (now.seconds - found.updated_at.seconds) * 1'000'000'000 +
                                (static_cast<std::int64_t>(now.nanos) - found.updated_at.nanos);
    if (age_ns < recent_seconds * 1'000'000'000) score += 1;  // a future time counts as recent
    found.candidate.hit.score = at_least_one(score);
    fill_hit_context(found.candidate.hit, *document, session);
    out.push_back(std::move(found.candidate));
  }
}

// Joined into one field so that words may match partly in the session's name and partly in its
// title.
std::string session_line(const model::Session* session) {
  if (session == nullptr) return {};
  return session->name + " " + session->title.value_or("");
}

// Every document is searched here, whatever its format. Words of its session count too, at a lower
// weight than its title, so a session's name also finds its documents.
void add_document_hits(std::vector<Candidate>& out, const Gathered& gathered, Terms terms, const Asked& asked) {
  for (const auto& document : gathered.documents) {
    const model::Session* session = session_of(gathered.sessions, document);
    const std::string title = zs::fold_text(document.title);
    const std::string path = zs::fold_text(document.path.string());
    const std::string owner = zs::fold_text(session_line(session));
    const std::array<zs::WeightedField, 3> fields{{{10, title}, {3, path}, {4, owner}}};
    auto match = zs::weighted_match(terms, fields);
    if (!match.matched) continue;
    Candidate candidate;
    auto& hit = candidate.hit;
    hit.kind = "document";
    hit.group = "documents";
    hit.title = document.title;
    hit.score = at_least_one(static_cast<std::int64_t>(match.score) +
                             document_boost(asked.document, asked.session_id, document, session));
    hit.at = document.updated_at;
    fill_hit_context(hit, document, session);
    candidate.snippet = Candidate::Snippet::plain;
    candidate.snippet_source = document.path.string();
    out.push_back(std::move(candidate));
  }
}

// Sessions share the "documents" group, so they compete with documents for the same limit and are
// counted together with them.
void add_session_hits(std::vector<Candidate>& out, const Gathered& gathered, Terms terms, const Asked& asked) {
  for (const auto& session : gathered.sessions) {
    const std::string name = zs::fold_text(session.name);
    const std::string title = zs::fold_text(session.title.value_or(""));
    const std::string brief = zs::fold_text(session.brief.value_or(""));
    const std::array<zs::WeightedField, 3> fields{{{8, name}, {10, title}, {3, brief}}};
    auto match = zs::weighted_match(terms, fields);
    if (!match.matched) continue;
    std::int64_t score = match.score;
    // The same +3 and -5 that document_boost gives, repeated because a session hit has no document
    // to pass to it.
    if (asked.session_id && *asked.session_id == session.id) score += 3;
    if (session.closed) score -= 5;
    Candidate candidate;
    auto& hit = candidate.hit;
    hit.kind = "session";
    hit.group = "documents";
    hit.title = session.title ? *session.title : session.name;
    hit.score = at_least_one(score);
    hit.session = session.name;
    hit.session_title = session.title;
    hit.ended = session.closed;
    hit.at = session.updated_at;
    if (session.brief && !session.brief->empty()) {
      candidate.snippet = Candidate::Snippet::marked;
      candidate.snippet_source = *session.brief;
    }
    out.push_back(std::move(candidate));
  }
}

// A strict order for sorting: the higher score, then a hit with a time before one without, then
// the later time, then the title. Each test decides only when its values differ, so equal times
// fall through to the title.
bool hit_before(const model::SearchHit& a, const model::SearchHit& b) {
  if (a.score != b.score) return a.score > b.score;
  if (a.at.has_value() != b.at.has_value()) return a.at.has_value();
  if (a.at && *a.at != *b.at) return *a.at > *b.at;
  return a.title < b.title;
}

// Keeps at most `limit` hits per group, in order; counts every hit of each group.
model::SearchResult cap_hits_per_group(std::vector<Candidate>& candidates, std::uint64_t limit, Terms terms) {
  model::SearchResult result;
  // Needs the candidates already sorted, as it keeps the first ones it meets. With a limit of 2
  // and three page hits, counts["pages"] ends at 3 and the two best are kept.
  for (auto& candidate : candidates) {
    auto& count = result.counts[candidate.hit.group];
    ++count;
    if (count > limit) continue;
    if (candidate.snippet == Candidate::Snippet::plain) {
      candidate.hit.snippet.push_back({candidate.snippet_source, false});
    } else if (candidate.snippet == Candidate::Snippet::marked) {
      candidate.hit.snippet = zs::make_snippet(candidate.snippet_source, terms);
    }
    result.hits.push_back(std::move(candidate.hit));
  }
  return result;
}

}  // namespace

// How much a hit gains or loses through its document. The asked document, closed itself but in the
// asked open session, gets 5 + 3 - 1 = 7; if that session is closed too, it gets 2.
std::int64_t document_boost(const std::optional<std::string>& asked_document,
                            const std::optional<std::string>& asked_session, const model::Document& document,
                            const model::Session* session) {
  std::int64_t boost = 0;
  if (asked_document && *asked_document == document.id) boost += 5;
  if (asked_session && document.session_id && *asked_session == *document.session_id) boost += 3;
  if (document.closed) boost -= 1;
  if (session != nullptr && session->closed) boost -= 5;
  return boost;
}

void sort_hits(std::vector<model::SearchHit>& hits) { std::stable_sort(hits.begin(), hits.end(), hit_before); }

// The given title, or else the start of the body with each run of white space made one space.
// Lengths are counted in decoded characters and not bytes, so a character is never split.
std::string conversation_title(const std::optional<std::string>& title, std::string_view body) {
  if (title && !title->empty()) return *title;
  std::u32string chars = format::decode_chars(body);
  std::u32string out;
  std::u32string word;
  auto take_word = [&]() -> bool {  // false once a word does not fit
    if (word.empty()) return true;
    // A word is taken whole or not at all. With 58 characters so far, a word of 3 makes 61 > 60,
    // so the ellipsis is put right after the text and the title ends there.
    if (out.size() + word.size() > title_characters) {
      out += U"…";
      return false;
    }
    if (!out.empty()) out.push_back(U' ');
    out += word;
    word.clear();
    return true;
  };
  for (char32_t c : chars) {
    if (!format::is_white_space(c)) {
      word.push_back(c);
      continue;
    }
    if (!take_word()) return format::encode_chars(out);
  }
  // The last word has no white space after it to trigger the loop's call.
  take_word();
  return format::encode_chars(out);
}

model::SearchResult run_search(ServerState& state, const model::SearchParams& params, SearchTimings* timings) {
  // A missing limit becomes 20, and a limit of 0 becomes 1.
  const std::uint64_t limit = std::max<std::uint64_t>(1, params.limit.value_or(default_limit));
  const Scope scope = scope_of(params.scope);
  const std::vector<std::string> terms = zs::query_terms(params.query);
  // Returns before the state lock is taken, so an empty query or unknown scope costs the rest of
  // the server nothing.
  if (terms.empty() || !scope.valid) return {};

  Gathered gathered = gather(state, terms, scope, timings);
  const Asked asked{params.document, asked_session_id(gathered.sessions, params.session)};
  std::vector<Candidate> candidates;
  add_book_hits(state, candidates, gathered, terms, scope, asked);
  if (scope.has("conversations")) add_conversation_hits(candidates, gathered, asked);
  if (scope.has("documents")) {
    add_document_hits(candidates, gathered, terms, asked);
    add_session_hits(candidates, gathered, terms, asked);
  }
  // Stable, so hits equal in every respect stay in the order they were added: books,
  // conversations, documents, then sessions.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return hit_before(a.hit, b.hit); });
  return cap_hits_per_group(candidates, limit, terms);
}

}  // namespace zenip::server::search
