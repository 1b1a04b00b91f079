#include "server/state/commit.hpp"

#include <algorithm>

#include "server/state/clock.hpp"
#include "server/state/saver.hpp"

namespace zenip::server {

void apply_page_rename(std::vector<model::Document>& documents, std::string_view document_id,
                       std::string_view previous, std::string_view page) {
  auto it = std::find_if(documents.begin(), documents.end(), [&](const auto& d) { return d.id == document_id; });
  if (it == documents.end()) return;
  std::replace(it->favorites.begin(), it->favorites.end(), std::string(previous), std::string(page));
  if (it->reading) model::rename_page(*it->reading, previous, page);
}

void publish_http_progress(ServerState& state, std::optional<std::string> session_id, std::string document_id,
                           std::string place, std::string request, model::http::Progress progress) {
  commit_state_events(state, [&](Store&, ChangeList& changes) {
    changes.skip_save = true;
    changes.push(std::move(session_id), std::move(document_id),
                 model::HttpProgress{std::move(place), std::move(request), std::move(progress)});
  });
}

Numbered number_and_log(Store& store, ChangeList& changes) {
  Numbered numbered;
  numbered.events.reserve(changes.events.size());
  for (auto& outgoing : changes.events) {
    if (const auto* renamed = std::get_if<model::PageRenamed>(&outgoing.payload)) {
      if (outgoing.document_id && renamed->previous) {
        apply_page_rename(store.documents, *outgoing.document_id, *renamed->previous, renamed->page);
      }
    }
    const bool transient = model::is_transient(outgoing.payload);
    if (!transient) ++store.cursor;
    model::Event event{store.cursor, server_now(), std::move(outgoing.session_id), std::move(outgoing.document_id),
                       std::move(outgoing.payload)};
    if (!transient) {
      push_event(store, event);
      numbered.logged = true;
    }
    numbered.events.push_back(std::move(event));
  }
  return numbered;
}

void finish_commit(ServerState& state, Numbered numbered, bool skip_save) {
  if (!skip_save || numbered.logged) {
    state.dirty = true;
    if (state.saver_running) {
      state.saver_wake.notify_one();
    } else {
      save_store(state);
    }
  }
  for (auto& event : numbered.events) state.events.send(std::move(event));
}

}  // namespace zenip::server
