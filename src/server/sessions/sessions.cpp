/*
 * Creates, finds, changes and reports sessions. Callers name a session by id or name; the resolve
 * functions turn that into an id, and later steps look the record up again by that id, since the
 * state lock is released in between. Changes run inside commit_state_events, which pairs each with
 * an event, and the answer is then built by session_result in a separate locked read. That answer
 * may therefore already include a change another caller made after the commit.
 */
#include "server/sessions/sessions.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <fmt/format.h>

#include "core/error.hpp"
#include "core/text.hpp"
#include "model/events/event.hpp"
#include "model/sessions/session_params.hpp"
#include "server/state/clock.hpp"
#include "server/state/commit.hpp"
#include "server/state/lookups.hpp"
#include "server/state/server_state.hpp"
#include "server/statuses/unread_dot.hpp"
#include "server/statuses/conversation_status.hpp"
#include "server/statuses/wait_flag.hpp"
#include "settings/settings.hpp"

namespace zenip::server {

namespace {

Error unknown_session_error(std::string_view text) { return Error(fmt::format("unknown session `{}`", text)); }

// The settings that shape a new session: auto_send on and auto_resolve off unless
// config.toml says otherwise.
std::pair<bool, bool> creation_settings() {
  auto config = settings::load_config_or_default();
  bool auto_send = true;
  bool auto_resolve = false;
  if (config.conversations) {
    auto_send = config.conversations->auto_send.value_or(true);
    auto_resolve = config.conversations->auto_resolve.value_or(false);
  }
  return {auto_send, auto_resolve};
}

// The name of a new session without a given name: the working folder's last
// component, else the id.
std::string derived_session_name(const std::filesystem::path& cwd, const std::string& id) {
  auto last = cwd.filename();
  // A path with a trailing slash has an empty last component: `/work/api/` goes up to `/work/api`
  // and gives `api`. The root has no relative part and falls through to the id, as does an empty
  // path.
  if (last.empty() && cwd.has_relative_path()) last = cwd.parent_path().filename();
  if (last.empty() || last == "." || last == "..") return id;
  // A folder name may hold bytes that are not valid UTF-8, while the session name has to be text.
  return text::from_utf8_lossy(last.native());
}

// The pointer goes into the store's list: use it only under the lock, and not after a session has
// been added.
model::Session* session_in(Store& store, std::string_view id) {
  auto it = std::find_if(store.sessions.begin(), store.sessions.end(),
                         [&](const model::Session& s) { return s.id == id; });
  return it == store.sessions.end() ? nullptr : &*it;
}

// The shared shape of the setting methods: resolve, change in one commit, answer.
template <class Change>
SessionResult change_session(ServerState& state, std::string_view target, bool closing, Change&& change) {
  const std::string id = resolve_session_id(state, target);
  commit_state_events(state, [&](Store& store, ChangeList& changes) {
    model::Session* session = session_in(store, id);
    // The session was found under an earlier lock, so it is looked up again here before it is
    // changed.
    if (!session) throw unknown_session_error(id);
    change(*session);
    if (closing) {
      session->closed = true;
      // The documents close in the same commit as their session, so no reader sees a closed
      // session with documents still open.
      for (auto& document : store.documents) {
        if (document.session_id == id) document.closed = true;
      }
    }
    // Must come before the push below, which copies the whole session into the event; later, the
    // event would carry the old time.
    session->updated_at = server_now();
    if (closing) {
      changes.push(id, std::nullopt, model::SessionClosed{});
    } else {
      changes.push(id, std::nullopt, model::SessionUpdated{*session});
    }
  });
  auto result = session_result(state, id);
  if (!result) throw unknown_session_error(target);
  return std::move(*result);
}

}  // namespace

std::string relative_path_message(std::string_view path) {
  return fmt::format(
      "{} is relative. The server needs an absolute path; the zenip CLI resolves relative paths against the "
      "directory it runs in",
      path);
}

// Three passes, so that an id beats a name and a live session beats a closed one. With a closed s1
// and a live s4 both named `api`, `api` gives s4, and the closed one is still reached as `s1`.
// Among several closed ones of a name, the first in store order wins.
std::string resolve_session_id(ServerState& state, std::string_view text) {
  auto store = state.lock_store();
  const auto& sessions = store->sessions;
  for (const auto& session : sessions) {
    if (session.id == text) return session.id;
  }
  for (const auto& session : sessions) {
    if (!session.closed && session.name == text) return session.id;
  }
  for (const auto& session : sessions) {
    if (session.name == text) return session.id;
  }
  throw unknown_session_error(text);
}

std::string resolve_session_target(ServerState& state, const std::optional<std::string>& text) {
  if (text) return resolve_session_id(state, *text);
  std::vector<std::string> live;
  {
    // The inner scope releases the lock before resolve_session_id takes it again.
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      if (!session.closed) live.push_back(session.name);
    }
  }
  if (live.size() == 1) return resolve_session_id(state, live.front());
  if (live.empty()) throw Error("there is no live session to attach to");
  std::string names;
  for (const auto& name : live) names += (names.empty() ? "" : ", ") + name;
  throw Error("name the session, there are several live: " + names);
}

// Gathers everything under one lock, so the session, its counts and the cursor belong to the same
// moment. Gives nothing when the id is unknown.
std::optional<SessionResult> session_result(ServerState& state, std::string_view session_id) {
  // The settings are read before the lock is taken, so that reading them does not hold up other
  // users of the store.
  const UnreadMode mode = read_unread_mode();
  std::optional<StatusSettings> status_settings;
  // While this stays absent, the status part below is skipped and `status_groups` remains empty.
  if (wait_conditions_on()) status_settings = read_status_settings();
  SessionResult result;
  {
    auto store = state.lock_store();
    const model::Session* session = session_in(*store, session_id);
    if (!session) return std::nullopt;
    result.session = *session;
    for (const auto& document : store->documents) {
      if (document.session_id == session->id && !document.closed) result.documents.push_back(document);
    }
    // The threads of each listed document, for its statuses: each thread's document
    // looked up by id (the first listed of an id, as a search from the front finds it).
    std::vector<std::vector<const model::Comment*>> threads(result.documents.size());
    // The keys are views of the ids inside `result.documents`, so that list must not change while
    // the map is in use.
    std::unordered_map<std::string_view, std::size_t> listed;
    listed.reserve(result.documents.size());
    for (std::size_t i = 0; i < result.documents.size(); ++i) listed.emplace(result.documents[i].id, i);
    for (const auto& thread : store->comments) {
      auto found = listed.find(thread.document_id);
      // Threads of closed documents and of other sessions end here, as only the listed documents
      // are in the map.
      if (found == listed.end()) continue;
      // Added before the archive test, so archive-only threads still reach the status calculation
      // although they are left out of the two counts.
      threads[found->second].push_back(&thread);
      if (thread_is_archive_only(thread)) continue;
      if (thread.status == model::CommentStatus::open) ++result.open_comments;
      if (shows_unread_dot(thread, session, mode)) ++result.unread_comments;
    }
    if (status_settings) {
      const record::Enum& group_names = describe(record::Tag<model::ConversationGroup>{});
      const time::Timestamp now = server_now();
      // Both helpers are built from the store once for all documents, and have to be used while
      // the lock is held.
      const HandBacks hand_backs(*store);
      const SessionsById sessions = status_sessions(*store);
      for (std::size_t i = 0; i < result.documents.size(); ++i) {
        if (threads[i].empty()) continue;
        for (const auto& [id, status] : document_thread_statuses(result.documents[i], threads[i],
                                                                 *status_settings, now, hand_backs, sessions)) {
          // The enum value serves as index into the spellings. Three threads, two of them in one
          // group, give that group 2 and the other 1; a group without threads has no entry.
          ++result.status_groups[std::string(group_names.spellings[static_cast<std::size_t>(status.group)])];
        }
      }
    }
    result.cursor = store->cursor;
    // The counter is signed, and the clamp comes before the cast: a passing -1 would otherwise
    // turn into 18446744073709551615.
    result.listeners = static_cast<std::uint64_t>(std::max<std::int64_t>(0, state.listeners.load()));
  }
  result.url = fmt::format("{}/s/{}", state.server_url(), result.session.id);
  return result;
}

SessionResult handle_session_create(ServerState& state, const model::SessionCreateParams& params) {
  std::filesystem::path cwd;
  if (params.cwd) {
    std::filesystem::path given(*params.cwd);
    // Refused because a relative path would be resolved against the server's own directory, not
    // the caller's.
    if (!given.is_absolute()) throw Error(relative_path_message(*params.cwd));
    cwd = normalize_document_path(given);
  }
  const std::string id = commit_state_events(state, [&](Store& store, ChangeList& changes) {
    // Ids come from a counter and not from the list's length: with the counter at 7 the new
    // session is `s8`.
    ++store.counters.session;
    std::string new_id = "s" + std::to_string(store.counters.session);
    std::string name = params.name ? *params.name : derived_session_name(cwd, new_id);
    // Only live sessions block a name, so that of a closed one can be used again. Derived names
    // are checked too: a second unnamed session in `/work/api` fails while the first is live.
    bool taken = std::any_of(store.sessions.begin(), store.sessions.end(),
                             [&](const model::Session& s) { return !s.closed && s.name == name; });
    if (taken) throw Error(fmt::format("a live session named `{}` already exists", name));
    const auto now = server_now();
    auto [auto_send, auto_resolve] = creation_settings();
    model::Session session;
    session.id = new_id;
    session.name = std::move(name);
    session.cwd = cwd;
    session.created_at = now;
    session.updated_at = now;
    session.brief = params.brief;
    session.auto_send = auto_send;
    session.auto_resolve = auto_resolve;
    // The list gets a copy, because the next line moves the original into the event.
    store.sessions.push_back(session);
    changes.push(new_id, std::nullopt, model::SessionCreated{std::move(session)});
    return new_id;
  });
  auto result = session_result(state, id);
  if (!result) throw unknown_session_error(id);
  return std::move(*result);
}

SessionResult handle_session_get(ServerState& state, std::string_view target) {
  const std::string id = resolve_session_id(state, target);
  auto result = session_result(state, id);
  if (!result) throw unknown_session_error(target);
  return std::move(*result);
}

std::vector<SessionResult> handle_session_list(ServerState& state, bool include_closed) {
  // The ids are collected first and the lock is released, since session_result takes it for each
  // session. The list is thus no single snapshot, and cursors may differ between entries.
  std::vector<std::string> ids;
  {
    auto store = state.lock_store();
    for (const auto& session : store->sessions) {
      if (include_closed || !session.closed) ids.push_back(session.id);
    }
  }
  std::vector<SessionResult> results;
  for (const auto& id : ids) {
    // A session that is no longer in the store by now is left out without an error.
    if (auto result = session_result(state, id)) results.push_back(std::move(*result));
  }
  return results;
}

SessionResult handle_session_brief(ServerState& state, std::string_view target, std::optional<std::string> brief) {
  // An absent brief clears the stored one.
  return change_session(state, target, false, [&](model::Session& s) { s.brief = brief; });
}

SessionResult handle_session_title(ServerState& state, std::string_view target,
                                   const std::optional<std::string>& title) {
  std::optional<std::string> trimmed;
  if (title) {
    auto kept = text::trim(*title);
    // A title of nothing but blanks counts as absent and clears the stored one.
    if (!kept.empty()) trimmed = std::string(kept);
  }
  return change_session(state, target, false, [&](model::Session& s) { s.title = trimmed; });
}

SessionResult handle_session_auto_send(ServerState& state, std::string_view target, bool on) {
  return change_session(state, target, false, [&](model::Session& s) { s.auto_send = on; });
}

SessionResult handle_session_auto_resolve(ServerState& state, std::string_view target, bool on) {
  return change_session(state, target, false, [&](model::Session& s) { s.auto_resolve = on; });
}

SessionResult handle_session_close(ServerState& state, std::string_view target) {
  // The change is empty because the `true` flag does the work. Closing a closed session again is
  // no error: it sets the same flags and pushes another SessionClosed.
  return change_session(state, target, true, [](model::Session&) {});
}

}  // namespace zenip::server
