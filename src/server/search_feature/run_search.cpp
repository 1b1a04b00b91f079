/*
 * Answers a search query over books, conversations, documents and sessions in two stages. Under
 * the state lock, gather takes a listing of conversations and copies documents and sessions; all
 * matching happens afterwards. The add functions append light Ranked entries holding a score, a
 * time and views or pointers into the data they matched. keep_best_per_group then picks the best
 * of each group and builds full hits and snippets for those alone. The entries own none of that
 * data, so run_search keeps the gathered data and the book indexes alive until the result is
 * built.
 */
#include "server/search_feature/run_search.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <variant>

#include "core/env.hpp"
#include "format/chars.hpp"
#include "search/fold.hpp"
#include "search/match.hpp"
#include "search/snippet.hpp"
#include "server/features.hpp"
#include "server/search_feature/search_cache.hpp"
#include "server/search_feature/search_index.hpp"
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
  model::SearchHit hit;
  enum class Snippet { none, plain, marked } snippet = Snippet::none;
  std::string snippet_source;
};

// Where a ranked hit came from, enough to fill in the rest of it, which is done only
// for the hits kept: pointers into the indexes, conversation texts, documents and
// sessions the query holds until it answers.
struct BookContext {
  // Points into the gathered documents, and `session` into the gathered sessions. It is made once
  // per book and copied into each of its hits.
  const model::Document* document;
  const model::Session* session;
  std::int64_t boost;
};
struct PageSource {
  const zs::PageEntry* page;
  // Null when the page matched without a best block.
  const zs::BlockEntry* best;
  BookContext book;
};
struct NodeSource {
  const zs::PageEntry* page;
  const zs::NodeEntry* node;
  BookContext book;
};
struct GlossarySource {
  const zs::GlossaryEntry* entry;
  BookContext book;
};
struct ConversationSource {
  const ConversationRef* found;
  // Empty when no message was picked as the best, in which case the hit has no author, reply or
  // snippet.
  std::optional<zs::MessageCandidate> best;
  const model::Document* document;
  const model::Session* session;
};
struct DocumentSource {
  const model::Document* document;
  const model::Session* session;
};
struct SessionSource {
  const model::Session* session;
};
using HitSource = std::variant<PageSource, NodeSource, GlossarySource, ConversationSource, DocumentSource, SessionSource>;

// A hit as it is ranked: what the order reads (and every hit carries), and where it
// came from.
struct Ranked {
  // Entries are built with named initialisers, so a member left out keeps its default. Book hits
  // give no `at` and therefore rank behind equally scored hits that have one.
  std::uint32_t score = 1;
  std::optional<time::Timestamp> at{};
  std::string_view kind{};
  std::string_view group{};
  // A view and not a copy, so the string it names must live until the hit is built. `kind` and
  // `group` view string literals, which always live long enough.
  std::string_view title{};
  HitSource source{};
};

// An unset `only` lets every group through. An invalid scope lets none through, whatever `only`
// holds.
struct Scope {
  bool valid = true;
  std::optional<std::string> only;
  bool has(std::string_view group) const { return valid && (!only || *only == group); }
};

Scope scope_of(const std::optional<std::string>& scope) {
  if (!scope || *scope == "all") return {};
  // Sessions have no name here: their hits belong to "documents" and are searched with that group.
  static constexpr std::array<std::string_view, 5> groups{"pages", "nodes", "glossary", "documents", "conversations"};
  bool known = std::find(groups.begin(), groups.end(), *scope) != groups.end();
  return {known, *scope};
}

// Keeps a score that boosts pushed below 1 from wrapping around as unsigned: 2 - 5 = -3 becomes 1
// and not a number above four billion.
std::uint32_t at_least_one(std::int64_t score) { return static_cast<std::uint32_t>(std::max<std::int64_t>(1, score)); }

// Searches by id and gives a pointer into `sessions`, or null when the document has no session or
// its session is not listed.
const model::Session* session_of(const std::vector<model::Session>& sessions, const model::Document& document) {
  if (!document.session_id) return nullptr;
  for (const auto& session : sessions) {
    if (session.id == *document.session_id) return &session;
  }
  return nullptr;
}

// Shared by every hit that belongs to a document. `hidden` tells of the closed document and
// `ended` of the closed session, so the two can differ.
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

// A hit links to one page, so later pages in the context are ignored.
std::optional<std::string> first_context_page(const model::Comment& comment) {
  for (const auto& entry : comment.context) {
    if (const auto* page = std::get_if<model::ContextPage>(&entry)) return page->page;
  }
  return std::nullopt;
}

// A listing stands only while the change version, the address of the comments' storage and their
// number are all the same. The last two also catch a comments vector that was moved or resized
// under an unchanged version.
bool listing_is_current(const ConversationListing& listing, const ServerState& state, const Store& store) {
  return listing.version == state.store_changes.version() && listing.comments == store.comments.data() &&
         listing.count == store.comments.size();
}

// The conversations to search, taken again only when the store changed since the last
// query. Under the state lock.
std::shared_ptr<const ConversationListing> conversation_listing(ServerState& state, const Store& store) {
  auto& search = state.features().search;
  // The usual path when nothing changed: no comment is read and the text lock is not taken.
  if (search.listing && listing_is_current(*search.listing, state, store)) return search.listing;
  // Holds the text lock until this function returns, so the loop takes it once and not once per
  // comment.
  ConversationTextsPass texts_of(search);
  auto listing = std::make_shared<ConversationListing>();
  listing->version = state.store_changes.version();
  listing->comments = store.comments.data();
  listing->count = store.comments.size();
  listing->conversations.reserve(store.comments.size());
  for (const auto& comment : store.comments) {
    if (comment.status == model::CommentStatus::pending) continue;
    if (thread_is_archive_only(comment)) continue;
    // Copies out all that matching and ranking need, so the listing can be read without the state
    // lock.
    listing->conversations.push_back({texts_of(comment), comment.document_id, first_context_page(comment),
                                      comment.status == model::CommentStatus::open, comment.updated_at});
  }
  // Replaces the shared pointer and leaves the old listing as it was, so a query still reading
  // that one is not disturbed.
  search.listing = listing;
  return listing;
}

// What the state lock is held for: each listed conversation's cached texts (made
// anew only where it changed) and copies of the documents and sessions. The matching
// runs after the lock is released.
struct Gathered {
  std::shared_ptr<const ConversationListing> listing;
  std::vector<model::Document> documents;
  std::vector<model::Session> sessions;
};

// The lock guard ends with this function, so what it returns must stand on its own: copies, and a
// listing that is shared but const.
Gathered gather(ServerState& state, const Scope& scope, SearchTimings* timings) {
  Gathered gathered;
  auto store = state.lock_store();
  const auto locked_at = clock::steady_now();
  // Stays null when conversations are not asked for; add_conversation_hits checks for that.
  if (scope.has("conversations")) gathered.listing = conversation_listing(state, *store);
  gathered.documents = store->documents;
  gathered.sessions = store->sessions;
  if (timings != nullptr) timings->lock_held = clock::steady_now() - locked_at;
  return gathered;
}

// Gives the id for an id or a name, or nothing for an unknown session. The search then still runs,
// only without the session boost.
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
  // A best heading is already the hit's title, so the page's summary is preferred over repeating
  // it. Any other best block gives its own text.
  if (best != nullptr) return best->heading && !page.summary.empty() ? page.summary : best->text;
  if (!page.summary.empty()) return page.summary;
  for (const auto& block : page.blocks) {
    if (!block.heading) return block.text;
  }
  return page.properties;
}

// One page gives at most one entry, either as a page or as the section whose heading matched best.
// The boost is added in signed arithmetic because it can be negative: a match of 4 with a boost of
// -6 ends at 1.
void add_page_hit(std::vector<Ranked>& out, const zs::PageEntry& page, Terms terms, const BookContext& book) {
  auto match = zs::page_match(page, terms);
  if (!match.matched) return;
  const zs::BlockEntry* best = match.best;
  const bool section = best != nullptr && best->heading;
  out.push_back({.score = at_least_one(static_cast<std::int64_t>(match.score) + book.boost),
                 .kind = section ? "section" : "page",
                 .group = "pages",
                 .title = section ? std::string_view(best->text) : std::string_view(page.title),
                 .source = PageSource{&page, best, book}});
}

// One overload for each kind of source; std::visit in whole_candidate picks it by the type held.
// This is where strings are copied, so it runs only for kept hits.
void fill_source(Candidate& candidate, const PageSource& source) {
  const zs::PageEntry& page = *source.page;
  auto& hit = candidate.hit;
  hit.page = page.id;
  hit.page_title = page.title;
  hit.status = page.status;
  if (source.best != nullptr) hit.block = source.best->key;
  fill_hit_context(hit, *source.book.document, source.book.session);
  candidate.snippet = Candidate::Snippet::marked;
  candidate.snippet_source = page_snippet_source(page, source.best);
}

// Every term must be found in the node's label or key, and the scores add up over the terms.
void add_node_hits(std::vector<Ranked>& out, const zs::PageEntry& page, Terms terms, const BookContext& book) {
  for (const auto& node : page.nodes) {
    std::int64_t score = 0;
    bool all = true;
    for (const auto& term : terms) {
      // The better field counts, not the sum: a label quality of 0 and a key quality of 2 give
      // max(0, 4) = 4.
      unsigned value = std::max(6 * zs::match_quality(node.folded_label, term), 2 * zs::match_quality(node.key, term));
      if (value == 0) {
        all = false;
        // One missing term rules the node out, so the remaining terms are not tried.
        break;
      }
      score += value;
    }
    if (!all) continue;
    out.push_back({.score = at_least_one(score + book.boost),
                   .kind = "node",
                   .group = "nodes",
                   .title = node.label,
                   .source = NodeSource{&page, &node, book}});
  }
}

void fill_source(Candidate& candidate, const NodeSource& source) {
  auto& hit = candidate.hit;
  hit.page = source.page->id;
  hit.page_title = source.page->title;
  hit.diagram = source.node->diagram;
  hit.node = source.node->key;
  fill_hit_context(hit, *source.book.document, source.book.session);
  // The diagram's title is shown as it stands, without marking the query's words.
  candidate.snippet = Candidate::Snippet::plain;
  candidate.snippet_source = source.node->diagram_title;
}

void add_glossary_hits(std::vector<Ranked>& out, const zs::SearchIndex& index, Terms terms, const BookContext& book) {
  for (const auto& entry : index.glossary()) {
    // A hit in the term or an alias outweighs the definition, where a word may turn up in passing.
    const std::array<zs::WeightedField, 3> fields{{{10, entry.folded_term},
                                                   {8, entry.folded_aliases},
                                                   {2, entry.folded_definition}}};
    auto match = zs::weighted_match(terms, fields);
    if (!match.matched) continue;
    out.push_back({.score = at_least_one(static_cast<std::int64_t>(match.score) + book.boost),
                   .kind = "glossary",
                   .group = "glossary",
                   .title = entry.term,
                   .source = GlossarySource{&entry, book}});
  }
}

void fill_source(Candidate& candidate, const GlossarySource& source) {
  auto& hit = candidate.hit;
  hit.page = source.entry->page;
  hit.anchor = source.entry->anchor;
  fill_hit_context(hit, *source.book.document, source.book.session);
  candidate.snippet = Candidate::Snippet::marked;
  candidate.snippet_source = source.entry->definition;
}

struct Asked {
  std::optional<std::string> document;
  std::optional<std::string> session_id;
};

// The book hits; `held` keeps the indexes they point into alive.
void add_book_hits(ServerState& state, std::vector<Ranked>& out, std::vector<std::shared_ptr<const zs::SearchIndex>>& held,
                   const Gathered& gathered, Terms terms, const Scope& scope, const Asked& asked) {
  // Leaves before the loop, so a query for other groups does not cause an index to be built.
  if (!scope.has("pages") && !scope.has("nodes") && !scope.has("glossary")) return;
  for (const auto& document : gathered.documents) {
    if (document.format != "book") continue;
    // Called with the state lock released, as the index lock requires.
    auto index = search_index_for(state, document);
    if (!index) continue;
    // Must be kept: the entries point at pages, blocks, nodes and glossary entries inside this
    // index, which another query may replace in the cache while this one is still ranking.
    held.push_back(index);
    const model::Session* session = session_of(gathered.sessions, document);
    BookContext book{&document, session, document_boost(asked.document, asked.session_id, document, session)};
    for (const auto& page : index->pages) {
      if (scope.has("pages")) add_page_hit(out, *page, terms, book);
      if (scope.has("nodes")) add_node_hits(out, *page, terms, book);
    }
    if (scope.has("glossary")) add_glossary_hits(out, *index, terms, book);
  }
}

void fill_source(Candidate& candidate, const ConversationSource& source) {
  const ConversationRef& found = *source.found;
  const ConversationTexts& texts = *found.texts;
  auto& hit = candidate.hit;
  hit.comment = texts.id;
  hit.status = found.open ? "open" : "resolved";
  hit.page = found.page;
  if (source.best) {
    const ConversationMessage& message = texts.messages[source.best->index];
    // Index 0 is the opening comment, which has no reply id, so `reply` stays unset for it.
    if (source.best->index != 0) hit.reply = message.reply;
    hit.author = message.author;
    candidate.snippet = Candidate::Snippet::marked;
    candidate.snippet_source = message.body;
  }
  fill_hit_context(hit, *source.document, source.session);
}

// Matches each listed conversation and scores it with the document's boost, +2 when open and +1
// when updated within seven days. An open, recent conversation with a match of 6 and no boost thus
// scores 9.
void add_conversation_hits(std::vector<Ranked>& out, const Gathered& gathered, Terms terms, const Asked& asked) {
  const auto now = server_now();
  const model::Document* document = nullptr;  // the last one found: conversations come in runs of one document
  if (!gathered.listing) return;
  for (const auto& found : gathered.listing->conversations) {
    const ConversationTexts& texts = *found.texts;
    // One pass over its texts a word; a word found nowhere costs one look.
    auto match = zs::match_conversation(terms, texts.all_folded);
    if (!match.match.matched) continue;
    // Looks the document up only when it differs from the last one found. A missing document
    // leaves the pointer null, so the next conversation searches again and never uses the wrong
    // document.
    if (document == nullptr || document->id != found.document_id) {
      auto same_id = [&](const model::Document& d) { return d.id == found.document_id; };
      auto it = std::find_if(gathered.documents.begin(), gathered.documents.end(), same_id);
      document = it == gathered.documents.end() ? nullptr : &*it;
    }
    if (document == nullptr) continue;  // its document is gone
    const model::Session* session = session_of(gathered.sessions, *document);
    std::int64_t score = static_cast<std::int64_t>(match.match.score) +
                         document_boost(asked.document, asked.session_id, *document, session);
    if (found.open) score += 2;
    // Age in nanoseconds from both parts of the times: 10 s and 0 ns less 9 s and 400 ns is
    // 1000000000 - 400 = 999999600.
    const std::int64_t age_ns = (now.seconds - found.updated_at.seconds) * 1'000'000'000 +
                                (static_cast<std::int64_t>(now.nanos) - found.updated_at.nanos);
    if (age_ns < recent_seconds * 1'000'000'000) score += 1;  // a future time counts as recent
    out.push_back({.score = at_least_one(score),
                   .at = match.best ? texts.messages[match.best->index].created_at : found.updated_at,
                   .kind = "conversation",
                   .group = "conversations",
                   .title = texts.title,
                   .source = ConversationSource{&found, match.best, document, session}});
  }
}

// Name and title form one field, so a query may take one word from each. Without a session the
// field is empty.
std::string session_line(const model::Session* session) {
  if (session == nullptr) return {};
  return session->name + " " + session->title.value_or("");
}

// Searches every document, books included, so one book can appear both here and through its pages.
// The title weighs most, then the session's words, then the path.
void add_document_hits(std::vector<Ranked>& out, const Gathered& gathered, Terms terms, const Asked& asked) {
  for (const auto& document : gathered.documents) {
    const model::Session* session = session_of(gathered.sessions, document);
    const std::string title = zs::fold_text(document.title);
    const std::string path = zs::fold_text(document.path.string());
    const std::string owner = zs::fold_text(session_line(session));
    const std::array<zs::WeightedField, 3> fields{{{10, title}, {3, path}, {4, owner}}};
    auto match = zs::weighted_match(terms, fields);
    if (!match.matched) continue;
    out.push_back({.score = at_least_one(static_cast<std::int64_t>(match.score) +
                                         document_boost(asked.document, asked.session_id, document, session)),
                   .at = document.updated_at,
                   .kind = "document",
                   .group = "documents",
                   .title = document.title,
                   .source = DocumentSource{&document, session}});
  }
}

void fill_source(Candidate& candidate, const DocumentSource& source) {
  fill_hit_context(candidate.hit, *source.document, source.session);
  candidate.snippet = Candidate::Snippet::plain;
  candidate.snippet_source = source.document->path.string();
}

// A session can be found even if it has no documents. There is no document to boost, so the +3 for
// the asked session and the -5 for a closed one are applied here directly.
void add_session_hits(std::vector<Ranked>& out, const Gathered& gathered, Terms terms, const Asked& asked) {
  for (const auto& session : gathered.sessions) {
    const std::string name = zs::fold_text(session.name);
    const std::string title = zs::fold_text(session.title.value_or(""));
    const std::string brief = zs::fold_text(session.brief.value_or(""));
    const std::array<zs::WeightedField, 3> fields{{{8, name}, {10, title}, {3, brief}}};
    auto match = zs::weighted_match(terms, fields);
    if (!match.matched) continue;
    std::int64_t score = match.score;
    if (asked.session_id && *asked.session_id == session.id) score += 3;
    if (session.closed) score -= 5;
    out.push_back({.score = at_least_one(score),
                   .at = session.updated_at,
                   .kind = "session",
                   .group = "documents",
                   .title = session.title ? std::string_view(*session.title) : std::string_view(session.name),
                   .source = SessionSource{&session}});
  }
}

void fill_source(Candidate& candidate, const SessionSource& source) {
  const model::Session& session = *source.session;
  auto& hit = candidate.hit;
  hit.session = session.name;
  hit.session_title = session.title;
  hit.ended = session.closed;
  // Without a brief the snippet kind stays `none`, and the hit carries no snippet.
  if (session.brief && !session.brief->empty()) {
    candidate.snippet = Candidate::Snippet::marked;
    candidate.snippet_source = *session.brief;
  }
}

// Higher score first; then a hit with `at` before one without, the later `at` first;
// then titles in byte order. Negative: `a` first; 0: neither.
int rank_order(std::uint32_t a_score, const std::optional<time::Timestamp>& a_at, std::string_view a_title,
               std::uint32_t b_score, const std::optional<time::Timestamp>& b_at, std::string_view b_title) {
  if (a_score != b_score) return a_score > b_score ? -1 : 1;
  if (a_at.has_value() != b_at.has_value()) return a_at.has_value() ? -1 : 1;
  if (a_at && *a_at != *b_at) return *a_at > *b_at ? -1 : 1;
  const int titles = a_title.compare(b_title);
  return titles < 0 ? -1 : (titles > 0 ? 1 : 0);
}

// The whole hit of a kept entry: what every hit carries, then what its kind fills in.
Candidate whole_candidate(const Ranked& ranked) {
  Candidate candidate;
  auto& hit = candidate.hit;
  hit.kind = ranked.kind;
  hit.group = ranked.group;
  hit.title = ranked.title;
  hit.score = ranked.score;
  hit.at = ranked.at;
  // Fills in the fields special to the kind. Each alternative of HitSource needs its own
  // fill_source, or this does not compile.
  std::visit([&](const auto& source) { fill_source(candidate, source); }, ranked.source);
  return candidate;
}

// Keeps at most `limit` hits per group, in rank order (equals in the order they were
// found), and counts every hit of each group. Only the kept hits are made whole, with
// their snippets.
model::SearchResult keep_best_per_group(const std::vector<Ranked>& ranked, std::uint64_t limit, Terms terms) {
  auto before = [&](std::size_t x, std::size_t y) {
    const Ranked& a = ranked[x];
    const Ranked& b = ranked[y];
    const int order = rank_order(a.score, a.at, a.title, b.score, b.at, b.title);
    // Falling back to the index makes the order total. std::partial_sort and std::sort are not
    // stable, so without it equal hits could come out in a different order.
    return order != 0 ? order < 0 : x < y;
  };
  std::map<std::string_view, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < ranked.size(); ++i) groups[ranked[i].group].push_back(i);
  model::SearchResult result;
  std::vector<std::size_t> kept;
  for (auto& [group, members] : groups) {
    // Counts all members before the cut, so a group of 5 with a limit of 2 reports 5 and keeps 2.
    result.counts[std::string(group)] = members.size();
    // The minimum is taken in 64 bits first, so a huge limit becomes the group's size before it is
    // narrowed or used as an offset.
    const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(limit, members.size()));
    std::partial_sort(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(keep), members.end(), before);
    kept.insert(kept.end(), members.begin(), members.begin() + static_cast<std::ptrdiff_t>(keep));
  }
  // Each group's kept hits are in order by themselves; this merges the groups into one ranking, so
  // the order in which the map gave them does not matter.
  std::sort(kept.begin(), kept.end(), before);
  result.hits.reserve(kept.size());
  for (std::size_t i : kept) {
    Candidate candidate = whole_candidate(ranked[i]);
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

// Adjusts a score by the document's place in the query. The asked document in the asked session
// gets 5 + 3 = 8, while a closed document in a closed session gets -1 - 5 = -6. A null session
// only skips the last test.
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

// Falls back to the body when the title is missing or empty, taking whole words until the next
// would pass 60 characters.
std::string conversation_title(const std::optional<std::string>& title, std::string_view body) {
  if (title && !title->empty()) return *title;
  std::u32string chars = format::decode_chars(body);
  std::u32string out;
  std::u32string word;
  auto take_word = [&]() -> bool {  // false once a word does not fit
    // Leading or repeated white space ends an empty word, which is ignored, so "a  b" becomes "a
    // b".
    if (word.empty()) return true;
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
    // The ellipsis is already in place when a word did not fit, so the rest of the body is not
    // read.
    if (!take_word()) return format::encode_chars(out);
  }
  // Takes the final word, which no white space follows.
  take_word();
  return format::encode_chars(out);
}

model::SearchResult run_search(ServerState& state, const model::SearchParams& params, SearchTimings* timings) {
  // The limit holds per group and not for the whole answer; it is 20 when not given and at least
  // 1.
  const std::uint64_t limit = std::max<std::uint64_t>(1, params.limit.value_or(default_limit));
  const Scope scope = scope_of(params.scope);
  const std::vector<std::string> terms = zs::query_terms(params.query);
  if (terms.empty() || !scope.valid) return {};

  const Gathered gathered = gather(state, scope, timings);
  const Asked asked{params.document, asked_session_id(gathered.sessions, params.session)};
  std::vector<Ranked> ranked;
  // Declared here so that it outlives the ranking below: dropping an index earlier would leave its
  // entries' pointers and titles dangling.
  std::vector<std::shared_ptr<const zs::SearchIndex>> held;
  add_book_hits(state, ranked, held, gathered, terms, scope, asked);
  if (scope.has("conversations")) add_conversation_hits(ranked, gathered, terms, asked);
  if (scope.has("documents")) {
    add_document_hits(ranked, gathered, terms, asked);
    add_session_hits(ranked, gathered, terms, asked);
  }
  return keep_best_per_group(ranked, limit, terms);
}

}  // namespace zenip::server::search
