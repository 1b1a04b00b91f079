#include "server/watches/watches.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "book/book_cache.hpp"
#include "core/error.hpp"
#include "server/features.hpp"
#include "server/sessions/acting_agent.hpp"
#include "server/threads/thread_store.hpp"
#include "server/documents/page_rendering.hpp"
#include "server/sessions/calling_agent.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/errors.hpp"
#include "server/state/events.hpp"
#include "server/state/lookups.hpp"
#include "server/features.hpp"
#include "server/state/server_state.hpp"
#include "server/watches/watch_snapshot.hpp"
#include "server/watches/watch_targets.hpp"

namespace zenip::server {
namespace {

Error unknown_session(std::string_view id) { return Error(fmt::format("unknown session `{}`", id)); }

model::Watch watch_of(const model::WatchAddParams& params, const model::Document& document, time::Timestamp now) {
  model::Watch watch;
  watch.document_id = document.id;
  watch.page = params.page;
  watch.block = params.block;
  watch.property = params.property;
  watch.diagram = params.diagram;
  watch.node = params.node;
  watch.once = params.once;
  watch.created_at = now;
  return watch;
}

// A found diagram file as the watch keeps it: relative to the book's folder, or the
// full path when it lies outside.
std::string kept_diagram_path(const std::filesystem::path& file, const std::filesystem::path& book_dir) {
  auto relative = file.lexically_relative(book_dir.lexically_normal());
  if (relative.empty() || *relative.begin() == "..") return file.string();
  return relative.generic_string();
}

// Steps 4 to 6 of adding a watch: the page, the diagram file, the node's diagram and
// the snapshot, each refused as the header says. The watch's `diagram` and `content`
// are filled in.
void find_target(ServerState& state, const model::Document& document, model::Watch& watch) {
  std::shared_ptr<const book::Book> book;
  std::optional<PageRenders> pages;
  if (document.format == "book") {
    book = book::load_book_cached(state.books, document.path, server_book_inputs(state));
    pages.emplace(*book, document.id, page_tools(state));
    if (watch.page && pages->page(*watch.page) == nullptr) throw has_no_page_error(document.id, *watch.page);
    if (!watch.page && watch.diagram) {
      auto file = watch_diagram_file(*book, *watch.diagram);
      if (!file) throw no_diagram_file_error(document.id, *watch.diagram);
      watch.diagram = kept_diagram_path(*file, book->dir);
    }
  }
  PageRenders* renders = pages ? &*pages : nullptr;
  const std::string page = watch.page.value_or("");
  if (watch.node && !resolve_watched_diagram(document, renders, state.formats, watch)) {
    throw Error(fmt::format("page {} shows no diagram `{}`; `zenip page show {} {}` lists its diagrams", page,
                            watch.diagram.value_or(""), document.id, page));
  }
  WatchSnapshot snapshot = watch_snapshot(document, renders, state.formats, watch);
  if (!snapshot.present) {
    if (watch.node) throw Error(fmt::format("the diagram has no node `{}`", *watch.node));
    throw Error(fmt::format("page {} has no block `{}`; `zenip page show {} {}` lists its blocks", page,
                            watch.block.value_or(""), document.id, page));
  }
  watch.content = std::move(snapshot.content);
}

}  // namespace

std::vector<std::string> active_agent_names(const std::vector<model::Collaborator>& collaborators) {
  std::vector<std::string> names;
  for (const auto& c : collaborators) {
    if (!c.left_at) names.push_back(c.name);
  }
  return names;
}

std::vector<model::Watch> drop_departed_watches(const std::vector<model::Watch>& watches,
                                                const std::vector<std::string>& active) {
  std::vector<model::Watch> kept;
  for (const auto& w : watches) {
    if (!w.owner || std::find(active.begin(), active.end(), *w.owner) != active.end()) kept.push_back(w);
  }
  return kept;
}

std::vector<model::Watch> watches_of_document(const std::vector<model::Watch>& watches, std::string_view document_id) {
  std::vector<model::Watch> found;
  for (const auto& w : watches) {
    if (w.document_id == document_id) found.push_back(w);
  }
  return found;
}

std::vector<model::Watch> listed_watches(const std::vector<model::Watch>& watches, bool all,
                                         const std::optional<std::string>& owner) {
  std::vector<model::Watch> listed;
  for (const auto& w : watches) {
    if (all || w.owner == owner) listed.push_back(w);
  }
  return listed;
}

model::WatchAddResult handle_watch_add(ServerState& state, const model::WatchAddParams& params) {
  auto document = find_document_copy(state, params.document);
  if (!document) throw unknown_document_error(params.document);
  if (!document->session_id) throw belongs_to_no_session_error(document->id);
  const std::string session_id = *document->session_id;
  model::Watch watch = watch_of(params, *document, server_now());
  if (auto refused = check_watch_target(watch, document->id, document->format == "book")) throw Error(*refused);
  find_target(state, *document, watch);
  watch.owner = resolve_acting_agent(state, session_id, params.caller, params.as);
  model::Watch added = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    if (session == nullptr) throw unknown_session(session_id);
    watch.id = fmt::format("w{}", ++store.counters.watch);
    session->watches.push_back(watch);
    session->updated_at = server_now();
    queue_session_event(changes, *session);
    return watch;
  });
  std::optional<std::string> hint;
  if (!added.owner) {
    hint = fmt::format("you are no agent of session {}; `zenip wait --session {} --kind watch_fired` reports the changes",
                       session_id, session_id);
  }
  return {session_id, std::move(added), std::move(hint)};
}

void prune_departed_watches(ServerState& state, std::string_view session_id) {
  {
    auto store = state.lock_store();
    const model::Session* session = session_in_store(*store, session_id);
    if (session == nullptr) return;
    const auto active = active_agent_names(session->collaborators);
    if (drop_departed_watches(session->watches, active).size() == session->watches.size()) return;
  }
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in_store(store, session_id);
    if (session == nullptr) return;
    session->watches = drop_departed_watches(session->watches, active_agent_names(session->collaborators));
    queue_session_event(changes, *session);
  });
}

model::WatchListResult handle_watch_list(ServerState& state, const model::WatchListParams& params) {
  const std::string session_id = caller_session(state, params.session, params.caller);
  prune_departed_watches(state, session_id);
  auto store = state.lock_store();
  const model::Session* session = session_in_store(*store, session_id);
  if (session == nullptr) throw unknown_session(session_id);
  std::optional<std::string> owner = params.as;
  if (!owner) {
    if (const auto* own = find_agent_collaborator(*session, params.caller)) owner = own->name;
  }
  return {session->name, listed_watches(session->watches, params.all, owner)};
}

model::WatchRemoveResult handle_watch_remove(ServerState& state, std::string_view id) {
  return commit_state_events(state, [&](Store& store, ChangeList& changes) {
    for (auto& session : store.sessions) {
      auto found = std::find_if(session.watches.begin(), session.watches.end(),
                                [&](const model::Watch& w) { return w.id == id; });
      if (found == session.watches.end()) continue;
      model::Watch removed = *found;
      session.watches.erase(found);
      session.updated_at = server_now();
      queue_session_event(changes, session);
      return model::WatchRemoveResult{std::move(removed)};
    }
    throw Error(fmt::format("no watch `{}`; `zenip watch list` shows yours", id));
  });
}

}  // namespace zenip::server
