/*
 * Finds documents, threads and sessions in the store and answers yes or no questions about
 * threads. The lookups that take the server state lock it, copy one record out and unlock on
 * return, so what the caller gets does not follow later commits. find_document takes no lock and
 * returns a pointer into the vector it was given, good only while that vector stays unchanged.
 * Paths are normalized before the lock is taken, since that step reads the disk.
 */
#include "server/state/lookups.hpp"

#include <algorithm>
#include <system_error>

#include "core/fs_ops.hpp"
#include "core/lexical_path.hpp"
#include "model/shared/agent.hpp"
#include "server/state/server_state.hpp"

namespace zenip::server {

namespace {

template <class T>
std::optional<T> copy_by_id(const std::vector<T>& records, std::string_view id) {
  auto it = std::find_if(records.begin(), records.end(), [&](const T& r) { return r.id == id; });
  if (it == records.end()) return std::nullopt;
  return *it;
}

bool is_under_archive(std::string_view page) { return page.starts_with("archive/"); }

}  // namespace

// Canonical form is tried first, so links are resolved while the file exists; the lexical form is
// the fallback when that fails.
std::filesystem::path normalize_document_path(const std::filesystem::path& path) {
  std::error_code error;
  const auto whole = fs::absolute(path, error);
  if (error) return {};  // no current folder to join it to: it names no document
  auto canonical = fs::canonical(whole, error);
  if (!error) return canonical;
  // Gone from disk (a deleted book, a closed file moved away): its pieces alone, so that
  // "book/", "book/." and "book/x/.." still name "book".
  return fs::normalize_lexically(whole);
}

// The id pass runs to its end before any path is compared, so a path match early in the store
// cannot hide an id match further down. Stored paths are only cleaned lexically here, which keeps
// disk access out of the lock.
const model::Document* find_document(const std::vector<model::Document>& documents, std::string_view target,
                                     const std::filesystem::path& normalized) {
  for (const auto& document : documents) {
    if (document.id == target) return &document;
  }
  const model::Document* best = nullptr;
  for (const auto& document : documents) {
    if (!fs::same_path(fs::normalize_lexically(document.path), normalized)) continue;
    if (!best) {
      best = &document;
    } else if (best->closed != document.closed) {
      // Being open outweighs being recent: an open document updated at 5 replaces a closed one
      // updated at 9, and the reverse order keeps the open one.
      if (!document.closed) best = &document;
    } else if (document.updated_at >= best->updated_at) {  // a tie: the later in the store
      best = &document;
    }
  }
  return best;
}

std::optional<model::Document> find_document_copy(ServerState& state, std::string_view target) {
  // An id goes through this as well and becomes a path under the current folder; the id pass still
  // compares the raw target.
  const auto normalized = normalize_document_path(std::filesystem::path(target));
  auto store = state.lock_store();
  const auto* found = find_document(store->documents, target, normalized);
  if (!found) return std::nullopt;
  return *found;
}

std::optional<model::Comment> comment_by_id(ServerState& state, std::string_view thread_id) {
  // The temporary lock lives until the end of the full expression, so it covers both the search
  // and the copy.
  return copy_by_id(state.lock_store()->comments, thread_id);
}

std::optional<model::Session> session_by_id(ServerState& state, std::string_view session_id) {
  return copy_by_id(state.lock_store()->sessions, session_id);
}

bool session_auto_send(ServerState& state, std::string_view session_id) {
  auto store = state.lock_store();
  for (const auto& session : store->sessions) {
    if (session.id == session_id) return session.auto_send;
  }
  return true;
}

// Context entries that are not pages are skipped, and one page outside the archive settles the
// answer. A thread without pages yields false, so thread_in_live_pages counts it as live.
bool thread_is_archive_only(const model::Comment& thread) {
  bool any_page = false;
  for (const auto& entry : thread.context) {
    const auto* page = std::get_if<model::ContextPage>(&entry);
    if (!page) continue;
    if (!is_under_archive(page->page)) return false;
    any_page = true;
  }
  return any_page;
}

std::vector<std::string> conversation_texts(const model::Comment& conversation) {
  std::vector<std::string> texts;
  texts.reserve(conversation.replies.size() + 1);
  texts.push_back(conversation.body);
  for (const auto& reply : conversation.replies) texts.push_back(reply.body);
  return texts;
}

bool thread_in_live_pages(std::string_view document_id, const model::Comment& thread) {
  return thread.document_id == document_id && !thread_is_archive_only(thread);
}

bool thread_is_for_agent(const std::optional<std::string>& agent, const std::vector<model::Session>& sessions,
                         const model::Comment& thread) {
  return thread_is_for_agent(agent, SessionsById(sessions), thread);
}

bool thread_is_for_agent(const std::optional<std::string>& agent, const SessionsById& sessions,
                         const model::Comment& thread) {
  if (!agent) return true;
  auto names_agent = [&](const std::vector<std::string>& to) {
    return std::find(to.begin(), to.end(), *agent) != to.end();
  };
  if (names_agent(thread.to)) return true;
  for (const auto& reply : thread.replies) {
    if (names_agent(reply.to)) return true;
  }
  bool is_lead = false;
  if (thread.session_id) {
    if (const model::Session* session = sessions.find(*thread.session_id)) {
      for (const auto& collaborator : session->collaborators) {
        if (collaborator.name == *agent && collaborator.thread == thread.id) return true;
      }
      // Only the first lead who has not left counts.
      auto lead = std::find_if(session->collaborators.begin(), session->collaborators.end(), [](const auto& c) {
        return c.role == model::Role::lead && !c.left_at;
      });
      is_lead = lead != session->collaborators.end() && lead->name == *agent;
    }
  }
  if (!is_lead) return false;
  // The lead answers what the human said last to nobody in particular.
  for (auto reply = thread.replies.rbegin(); reply != thread.replies.rend(); ++reply) {
    // Walking backwards, the newest reply by the user decides alone and replies by others are
    // passed over. A non-empty list here names somebody else, as the agent's own name already
    // returned true above.
    if (reply->author == model::Author::user) return reply->to.empty();
  }
  if (thread.author == model::Author::user) return thread.to.empty();
  return false;
}

// With text "k1", the key "a;k1" matches because index 4 - 2 - 1 = 1 holds the semicolon, while
// "ak1" does not. The size test comes first so that the unsigned subtraction cannot wrap.
bool record_key_matches(std::string_view text, const std::optional<std::string>& key) {
  if (!key) return false;
  if (*key == text) return true;
  return key->size() > text.size() && std::string_view(*key).ends_with(text) &&
         (*key)[key->size() - text.size() - 1] == ';';
}

std::optional<std::pair<std::filesystem::path, bool>> nearest_existing_folder(const std::filesystem::path& path) {
  const auto parent = path.parent_path();
  std::error_code error;
  for (auto folder = parent; !folder.empty(); folder = folder.parent_path()) {
    if (fs::is_directory(folder, error)) return std::make_pair(folder, folder == parent);
    // A root is its own parent, so without this stop the loop would never end.
    if (folder == folder.parent_path()) break;
  }
  return std::nullopt;
}

}  // namespace zenip::server
