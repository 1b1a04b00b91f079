#pragma once
// The words of the badges the pages give the floating boxes in the top bar, where the
// dock folds each box to its heading (web/src/float_dock.ts): what waits for the human
// ("Waiting for you (2)", permissions/index.ts), the agents ("Agents (1)",
// agents/panel.ts) and the conversations' button (conversations_model.ts, toggleLabel),
// worked out from what the pages' first answers about a page hold. The first frame lays
// the bar out with them (web/index.html): whether the badges fit beside the tabs is the
// browser's to say, in the words the pages will draw, not a reckoning of them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/conversations/conversation_status.hpp"
#include "model/documents/document.hpp"
#include "model/sessions/session.hpp"

namespace zenip::server {
class ServerState;
}

namespace zenip::server::http {

// Each empty where the pages show no such badge.
struct BarBadgeWords {
  std::string waiting;
  std::string agents;
  std::string conversations;
  // The conversations' button is marked for unread news (set bolder).
  bool unread = false;
  bool operator==(const BarBadgeWords&) const = default;
};

// The conversations' button's words: its open threads, the unread ones and, while the
// server keeps statuses (`groups` given), the threads in each group but the open one.
std::string conversations_label(std::size_t open, std::size_t unread, const std::optional<std::vector<model::ConversationGroup>>& groups);

// The badges beside `page` of the book `document`, whose session is `session`, with
// `open_questions` questions blocks of the document waiting for the human.
BarBadgeWords bar_badge_words(ServerState& state, const model::Document& document, const std::optional<model::Session>& session,
                              std::string_view page, std::size_t open_questions);

// The words as the root's `data-badges` carries them: a JSON object of the badges shown,
// by their boxes' names; empty when none shows.
std::string badge_words_json(const BarBadgeWords& words);

}  // namespace zenip::server::http
