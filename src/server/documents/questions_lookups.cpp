/*
 * Renders pages of a book, finds questions blocks in them, and picks the thread that a page's
 * answers belong to. For the last, find_page_conversation goes through the store's threads, keeps
 * the live ones that refer to the page, and takes the one where an agent spoke last.
 * delegate_thread may then redirect the result to the thread that agent works in. These searches
 * read the store they are given and take no lock themselves, so the caller must keep it unchanged
 * meanwhile.
 */
#include "server/documents/questions_lookups.hpp"

#include <fmt/format.h>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "core/text.hpp"
#include "questions/rendered_blocks.hpp"
#include "questions/questions_block.hpp"
#include "server/documents/book_file_writes.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/features.hpp"
#include "server/state/errors.hpp"
#include "server/state/server_state.hpp"
#include "server/state/store.hpp"

namespace zenip::server {
namespace {

using questions::is_questions_block;

// Looks for the start of a Markdown link. The closing bracket is left out so that a fragment may
// follow: for the page "setup", "](setup.md#install)" matches, while "](my-setup.md)" does not,
// since the name must stand right behind the bracket or "./".
bool names_page(std::string_view body, std::string_view page) {
  return body.find(fmt::format("]({}.md", page)) != std::string_view::npos ||
         body.find(fmt::format("](./{}.md", page)) != std::string_view::npos;
}

bool refs_name_page(const std::vector<model::Reference>& refs, std::string_view page) {
  for (const auto& ref : refs) {
    if (ref.page && *ref.page == page) return true;
  }
  return false;
}

// A thread refers to a page through its context, or through a link or reference in its first
// message or a reply.
bool thread_refers_to_page(const model::Comment& thread, std::string_view page) {
  for (const auto& entry : thread.context) {
    if (const auto* place = std::get_if<model::ContextPage>(&entry); place && place->page == page) return true;
  }
  if (names_page(thread.body, page) || refs_name_page(thread.refs, page)) return true;
  for (const auto& reply : thread.replies) {
    if (names_page(reply.body, page) || refs_name_page(reply.refs, page)) return true;
  }
  return false;
}

// `agent` is empty when the message carries no collaborator name; the message still counts as an
// agent's.
struct AgentMessage {
  time::Timestamp at;
  std::optional<std::string> agent;
};

// The thread's last message by an agent; at equal times the later in the thread.
std::optional<AgentMessage> last_agent_message(const model::Comment& thread) {
  std::optional<AgentMessage> last;
  if (thread.author == model::Author::agent) last = AgentMessage{thread.created_at, thread.collaborator};
  for (const auto& reply : thread.replies) {
    if (reply.author != model::Author::agent) continue;
    if (!last || reply.created_at >= last->at) last = AgentMessage{reply.created_at, reply.collaborator};
  }
  return last;
}

// A delegate that left no mark of leaving and works in an open thread sends the
// answers there.
std::string delegate_thread(const Store& store, const model::Document& document, const std::string& thread,
                            const std::optional<std::string>& agent) {
  if (!agent || !document.session_id) return thread;
  for (const auto& session : store.sessions) {
    if (session.id != *document.session_id) continue;
    const auto* collaborator = model::collaborator_named(session.collaborators, *agent);
    // Each condition that fails leaves the answers in the thread the page was discussed in.
    if (!collaborator || collaborator->role != model::Role::delegate || collaborator->left_at || !collaborator->thread)
      return thread;
    // The delegate's thread must still be in the store and open; a closed or vanished one is not
    // used.
    for (const auto& other : store.comments) {
      if (other.id == *collaborator->thread && other.status == model::CommentStatus::open) return other.id;
    }
    return thread;
  }
  return thread;
}

}  // namespace

model::PageView render_book_page(ServerState& state, const model::Document& document, std::string_view page) {
  if (document.format != "book") throw Error(fmt::format("{} is a diagram, not a book of pages", document.id));
  auto book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
  auto view = render_page_by_key(*book, page, document.id, page_tools(state));
  // A page that was rendered but does not exist counts as missing too, so callers never get a view
  // of an absent page.
  if (!view || !view->exists) throw has_no_page_error(document.id, page);
  return std::move(*view);
}

std::filesystem::path page_file(const model::PageView& view) {
  return view.entry.file ? *view.entry.file : view.entry.path;
}

std::optional<std::string> page_questions_block_text(const model::PageView& view, std::string_view name) {
  for (const auto& block : view.blocks) {
    if (!is_questions_block(block)) continue;
    // The key is compared first, which spares parsing the block when it already matches.
    if (block.key == name || questions::read_questions_block(block.plugin->source).id == name)
      return block.plugin->source;
  }
  return std::nullopt;
}

// One page outside the archive is enough: a context of "archive/a" and "b" is live, "archive/a"
// alone is not. A thread whose context names no page at all is live as well.
bool is_live_document_thread(const model::Document& document, const model::Comment& thread) {
  if (thread.document_id != document.id || thread.status != model::CommentStatus::open) return false;
  bool any_page = false;
  for (const auto& entry : thread.context) {
    const auto* place = std::get_if<model::ContextPage>(&entry);
    if (!place) continue;
    any_page = true;
    if (!place->page.starts_with("archive/")) return true;
  }
  return !any_page;
}

std::optional<PageConversation> find_page_conversation(const Store& store, const model::Document& document,
                                                       std::string_view page) {
  const model::Comment* winner = nullptr;
  std::optional<AgentMessage> winner_message;
  for (const auto& thread : store.comments) {
    if (!is_live_document_thread(document, thread) || !thread_refers_to_page(thread, page)) continue;
    auto last = last_agent_message(thread);
    // Threads in which no agent has spoken cannot win, so `winner` and `winner_message` are always
    // set together.
    if (!last) continue;
    // At equal times the thread later in the store wins, the same rule last_agent_message follows
    // within a thread.
    if (!winner_message || last->at >= winner_message->at) {
      winner = &thread;
      winner_message = std::move(last);
    }
  }
  if (!winner) return std::nullopt;
  return PageConversation{delegate_thread(store, document, winner->id, winner_message->agent), winner_message->agent};
}

}  // namespace zenip::server
